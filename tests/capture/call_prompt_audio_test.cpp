#include <gtest/gtest.h>

#include <atomic>

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include "appstate/app_state.h"
#include "capture/call_detector.h"
#include "capture/views/call_prompt.h"
#include "library/session_meta.h"
#include "look/bar_button.h"

namespace {

constexpr int kPollMs = 200;

// A program in a call: it records from the default input under a call application's name.
struct CallProgram {
    QProcess process;
    explicit CallProgram(const QString& applicationName) {
        process.start(QStringLiteral("parecord"),
            {QStringLiteral("--raw"),
                QStringLiteral("--property=application.name=") + applicationName,
                QStringLiteral("/dev/null")});
    }
    ~CallProgram() { hangUp(); }
    void hangUp() {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        process.waitForFinished(3000);
    }
};

} // namespace

// The sound server of scripts/ci-services: another program records from the virtual
// microphone, the offer appears, accepting records into the inbox, and the end of the call
// stops that recording after the silent polls.
TEST(CallPromptAudio, RecordsACallUntilItEnds) {
    AppState state;
    QSignalSpy recorded(&state, &AppState::noteRecorded);
    // Counts the polls that found no call, so the end is judged by polls, not by the clock.
    std::atomic<int> polls = 0;
    std::atomic<int> silentPolls = 0;
    CallDetector detector([&polls, &silentPolls, probe = CallDetector::defaultProbe()] {
        const auto calls = probe();
        ++polls;
        if (calls.isEmpty())
            ++silentPolls;
        return calls;
    });
    detector.start(state, kPollMs);
    CallPromptPanel prompt(detector);

    CallProgram call(QStringLiteral("ZOOM VoiceEngine"));
    ASSERT_TRUE(call.process.waitForStarted(20000)) << "parecord is installed";
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompt.panel() != nullptr; }, 5000));
    EXPECT_EQ(detector.promptApp(), QStringLiteral("Zoom"));

    prompt.prompt()->recordButton()->click();
    ASSERT_TRUE(state.recording.isRecording);
    EXPECT_TRUE(detector.autoStarted());
    const auto dir = state.recording.item->folder.dir;
    EXPECT_TRUE(dir.endsWith(QLatin1String("_inbox"))) << dir.toStdString();

    // Our own recording of the microphone is not a call: the call goes on as long as the
    // other program records.
    const int pollsSoFar = polls;
    ASSERT_TRUE(QTest::qWaitFor([&] { return polls >= pollsSoFar + 6; }, 30000));
    EXPECT_TRUE(state.recording.isRecording);
    EXPECT_TRUE(detector.activeApp());

    call.hangUp();
    silentPolls = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state.recording.isRecording; }, 30000));
    EXPECT_GE(silentPolls, CallDetector::silentPollsToEnd) << "a call survives two silent polls";
    EXPECT_FALSE(detector.activeApp());
    EXPECT_FALSE(detector.autoStarted());
    EXPECT_FALSE(prompt.panel());

    ASSERT_TRUE(QTest::qWaitFor([&] { return recorded.size() == 1; }, 10000));
    const auto meta = SessionMeta::load(dir);
    ASSERT_TRUE(meta && meta->duration);
    EXPECT_GT(*meta->duration, 1.0);
}
