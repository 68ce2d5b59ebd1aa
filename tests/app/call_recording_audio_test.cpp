#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include "library/paths.h"
#include "library/session_meta.h"

namespace {

// The inbox items in the library.
QStringList inboxItems() {
    return QDir(Paths::sessions())
        .entryList({QStringLiteral("*_inbox")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace

// The application as started by the user, on the sound server of scripts/ci-services: a call
// program recording from the microphone brings up the prompt, which the test hook accepts; the
// recording goes into the inbox and ends by itself once the call program has stopped.
TEST(CallRecordingAudio, TheApplicationRecordsACallUntilItEnds) {
    QDir().mkpath(Paths::root());
    QFile config(Paths::config());
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(R"({"onboarded": true, "autoAnalyze": false})");
    config.close();

    QProcess app;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TWF_CALLTEST_AUTOREC"), QStringLiteral("1"));
    environment.insert(QStringLiteral("VESSAMOOR_API"), QStringLiteral("http://127.0.0.1:9"));
    app.setProcessEnvironment(environment);
    app.start(QStringLiteral(VESSAMOOR_APP_BINARY), {});
    ASSERT_TRUE(app.waitForStarted(20000));

    QProcess call;
    call.start(QStringLiteral("parecord"),
        {QStringLiteral("--raw"), QStringLiteral("--property=application.name=Microsoft Teams"),
            QStringLiteral("/dev/null")});
    ASSERT_TRUE(call.waitForStarted(20000));

    QByteArray printed;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            printed += app.readAllStandardOutput();
            return printed.contains("CALLTEST: okienko dla Teams\n");
        },
        60000))
        << printed.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([] { return inboxItems().size() == 1; }, 30000));
    const auto dir = Paths::sessions() + u'/' + inboxItems().first();

    QTest::qWait(2000); // the call goes on
    ASSERT_FALSE(SessionMeta::load(dir).value_or(SessionMeta{}).duration) << "still recording";
    call.terminate();
    call.waitForFinished(3000);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return SessionMeta::load(dir).value_or(SessionMeta{}).duration.has_value(); }, 60000))
        << "stopped once the call had ended";
    EXPECT_GT(SessionMeta::load(dir).value_or(SessionMeta{}).duration.value_or(0), 2.0);

    app.terminate();
    app.waitForFinished(5000);
}
