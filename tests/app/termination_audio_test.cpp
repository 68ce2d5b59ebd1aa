#include <gtest/gtest.h>

#include <csignal>

#include <QDir>
#include <QProcess>
#include <QTest>

#include "library/paths.h"
#include "library/session_meta.h"
#include "support/audio_test_support.h"
#include "support/library_fixture.h"

using namespace LibraryFixture;

// The application as started by the user, recording on the sound server of scripts/ci-services
// (its recording test hook starts a note in project "web" after a second), is ended by SIGTERM
// as a logout or shutdown ends it: the note is finished before the process goes.
TEST(TerminationAudio, ALogoutWhileRecordingLeavesAFinishedNote) {
    auto config = configWith({project(QStringLiteral("web"), QStringLiteral("Strona"))});
    config.onboarded = true;
    config.autoAnalyze = false;
    config.recordSystemAudio = false;
    writeConfig(config);

    QProcess app;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TWF_RECTEST"), QStringLiteral("web"));
    environment.insert(QStringLiteral("VESSAMOOR_API"), QStringLiteral("http://127.0.0.1:9"));
    app.setProcessEnvironment(environment);
    app.start(QStringLiteral(VESSAMOOR_APP_BINARY), {});
    ASSERT_TRUE(app.waitForStarted(5000));

    const auto items = [] {
        return QDir(Paths::sessions())
            .entryList({QStringLiteral("*_web")}, QDir::Dirs | QDir::NoDotAndDotDot);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return items().size() == 1; }, 15000));
    const auto dir = Paths::sessions() + u'/' + items().first();
    QTest::qWait(2500); // it records
    ASSERT_FALSE(SessionMeta::load(dir).value_or(SessionMeta{}).duration) << "still recording";

    ::kill(pid_t(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(20000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);

    const auto meta = SessionMeta::load(dir);
    ASSERT_TRUE(meta && meta->duration) << "the stop wrote the duration";
    EXPECT_GT(*meta->duration, 1.5);
    const auto mic = AudioTestSupport::expectMonoAac(
        dir + QStringLiteral("/mic.m4a"), 44100, *meta->duration, 0.2);
    EXPECT_NEAR(
        AudioTestSupport::probe(dir + QStringLiteral("/audio.m4a")).duration, mic.duration, 0.05);
}
