#include <gtest/gtest.h>

#include <csignal>

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTest>

#include "app/model_downloader.h"
#include "library/paths.h"
#include "library/session_meta.h"
#include "support/audio_test_support.h"
#include "support/library_fixture.h"

using namespace LibraryFixture;

// The application as started by the user, recording on the sound server of scripts/ci-services
// (its recording test hook starts a note after a second), is ended by SIGTERM as a logout or
// shutdown ends it: the note is finished before the process goes. Also at a first start, under
// the welcome sheet, which has no way out and so refuses to be closed.
TEST(TerminationAudio, ALogoutWhileRecordingLeavesAFinishedNote) {
    // The sheet would fetch the speech model from the internet.
    QSettings().setValue(ModelSource::urlKey, QStringLiteral("https://127.0.0.1:1/none"));
    const struct {
        QString projectId;
        bool onboarded;
    } cases[] = {{QStringLiteral("web"), true}, {QStringLiteral("first"), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.projectId.toStdString());
        auto config = configWith({project(c.projectId, QStringLiteral("Strona"))});
        config.onboarded = c.onboarded;
        config.autoAnalyze = false;
        config.recordSystemAudio = false;
        writeConfig(config);

        QProcess app;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TWF_RECTEST"), c.projectId);
        environment.insert(QStringLiteral("VESSAMOOR_API"), QStringLiteral("http://127.0.0.1:9"));
        app.setProcessEnvironment(environment);
        app.start(QStringLiteral(VESSAMOOR_APP_BINARY), {});
        ASSERT_TRUE(app.waitForStarted(20000));

        const auto items = [&c] {
            return QDir(Paths::sessions())
                .entryList({QStringLiteral("*_") + c.projectId}, QDir::Dirs | QDir::NoDotAndDotDot);
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return items().size() == 1; }, 60000));
        const auto dir = Paths::sessions() + u'/' + items().first();
        // It records until its microphone file holds two seconds, however long that takes.
        const auto recorded = [&] {
            return double(AudioTestSupport::readAll(dir + QStringLiteral("/mic.m4a")).size())
                / AudioTools::Reader::sampleRate;
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return recorded() >= 2.0; }, 60000));
        ASSERT_FALSE(SessionMeta::load(dir).value_or(SessionMeta{}).duration) << "still recording";

        ::kill(pid_t(app.processId()), SIGTERM);
        ASSERT_TRUE(app.waitForFinished(60000));
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);

        const auto meta = SessionMeta::load(dir);
        ASSERT_TRUE(meta && meta->duration) << "the stop wrote the duration";
        EXPECT_GE(*meta->duration, 2.0);
        const auto mic = AudioTestSupport::expectMonoAac(
            dir + QStringLiteral("/mic.m4a"), 44100, *meta->duration, 0.2);
        EXPECT_NEAR(AudioTestSupport::probe(dir + QStringLiteral("/audio.m4a")).duration,
            mic.duration, 0.05);
    }
}
