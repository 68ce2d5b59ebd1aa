#include <gtest/gtest.h>

#include <algorithm>

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include "appstate/app_state.h"
#include "capture/process_tap_recorder.h"
#include "capture/recording_controller.h"
#include "capture/system_audio_recorder.h"
#include "library/speakers.h"
#include "processing/pipeline_runner.h"
#include "support/app_process.h"
#include "support/audio_test_support.h"
#include "support/test_home.h"

namespace {

// The other side of a call: a second synthetic voice, spoken to a file.
QString speakOtherSide() {
    const auto path = TestHome::path() + QStringLiteral("/them.wav");
    QProcess espeak;
    espeak.start(QStringLiteral("espeak-ng"),
        {QStringLiteral("-v"), QStringLiteral("en-us+f3"), QStringLiteral("-w"), path,
            QStringLiteral("Hello from the other side. We can sign the contract on Friday.")});
    EXPECT_TRUE(espeak.waitForFinished(30000) && espeak.exitCode() == 0);
    return path;
}

// Plays the file to the default output, as a call program would, and waits for its end.
void playToTheOutput(const QString& path) {
    QProcess paplay;
    paplay.start(QStringLiteral("paplay"), {path});
    ASSERT_TRUE(paplay.waitForStarted(5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return paplay.state() == QProcess::NotRunning; }, 20000));
    ASSERT_EQ(paplay.exitCode(), 0) << paplay.readAllStandardError().toStdString();
}

// Goes on until the note has counted `seconds` more of its own, however busy the machine is.
void keepRecording(const AppState& state, double seconds) {
    const auto until = state.recording.elapsed + seconds;
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.recording.elapsed >= until; }, 60000));
}

QString srtTime(double seconds) {
    const auto ms = qint64(seconds * 1000);
    return QStringLiteral("00:%1:%2,%3")
        .arg(ms / 60000, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

} // namespace

// A call through the sound server of scripts/ci-services: the microphone speaks all along, the
// other side's voice is played to the output in the middle.
TEST(SystemAudio, CallRecordingMixesBothVoicesAndTellsThemApart) {
    const auto them = speakOtherSide();
    AppState state;
    QSignalSpy recorded(&state, &AppState::noteRecorded);
    state.startNote(false);
    ASSERT_TRUE(state.recording.isRecording);
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.recording.capturingSystemAudio; }, 10000));
    EXPECT_EQ(state.recording.systemBackend, QStringLiteral("tap"));
    const auto dir = state.recording.item->folder.dir;

    keepRecording(state, 3.0);
    const auto themFrom = state.recording.elapsed;
    playToTheOutput(them);
    const auto themTo = state.recording.elapsed;
    keepRecording(state, 1.0);
    state.stopNote();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorded.size() == 1; }, 30000));

    const auto in = [&](const char* name) { return dir + u'/' + QLatin1String(name); };
    EXPECT_FALSE(QFile::exists(in("system.caf"))) << "converted, then removed";
    const auto mic = AudioTestSupport::probe(in("mic.m4a"));
    const auto systemTrack = AudioTestSupport::expectMonoAac(in("system.m4a"), 48000);
    AudioTestSupport::expectMonoAac(in("audio.m4a"), 48000);
    AudioTestSupport::expectMixFollowsTheLongerTrack(dir);

    // The output's capture starts after the microphone's, however long that takes, and both end
    // at the stop: the system track's times run behind the microphone's by the difference.
    const auto systemLag = std::max(0.0, mic.duration - systemTrack.duration);
    const auto system = AudioTestSupport::readAll(in("system.m4a"));
    const auto mixed = AudioTestSupport::readAll(in("audio.m4a"));
    const auto micOnly = AudioTestSupport::readAll(in("mic.m4a"));
    EXPECT_LT(AudioTestSupport::rms(system, 0.5, themFrom - systemLag - 0.3), 0.002)
        << "the output was silent";
    EXPECT_GT(
        AudioTestSupport::rms(system, themFrom - systemLag + 0.3, themTo - systemLag - 0.3), 0.02)
        << "its voice";
    EXPECT_GT(AudioTestSupport::rms(mixed, 0.5, themFrom - 0.3), 0.02) << "the microphone voice";
    EXPECT_GT(AudioTestSupport::rms(mixed, themFrom + 0.3, themTo - 0.3), 0.02);
    EXPECT_GT(AudioTestSupport::rms(micOnly, 0.5, themFrom - 0.3), 0.01);

    // Who spoke: a cue while only the microphone spoke, one from the other side's start on.
    QFile srt(in("transcript.srt"));
    ASSERT_TRUE(srt.open(QIODevice::WriteOnly));
    srt.write(QStringLiteral("1\n%1 --> %2\nThis is a short voice note.\n\n2\n%3 --> %4\nHello "
                             "from the other side.\n")
                  .arg(srtTime(0.5), srtTime(themFrom), srtTime(themFrom + 0.2), srtTime(themTo))
                  .toUtf8());
    srt.close();
    const auto run = runApp({QStringLiteral("--speakers"), dir});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    const auto speakers = Speakers::load(dir);
    ASSERT_TRUE(speakers.has_value());
    EXPECT_EQ(speakers->segments, (QStringList{QStringLiteral("me"), QStringLiteral("them")}));
}

// The fallback path on its own: the output's monitor looked up by name, encoded straight to AAC.
TEST(SystemAudio, FallbackRecorderWritesStereoAacOfTheOutput) {
    const auto them = speakOtherSide();
    const auto path = TestHome::path() + QStringLiteral("/system.m4a");
    SystemAudioRecorder recorder;
    ASSERT_TRUE(recorder.start(path));
    playToTheOutput(them);
    EXPECT_TRUE(recorder.stop());
    EXPECT_TRUE(recorder.stop()) << "a second stop gives the same answer";
    const auto file = AudioTestSupport::probe(path);
    EXPECT_EQ(file.codec, QStringLiteral("aac"));
    EXPECT_EQ(file.channels, 2);
    EXPECT_EQ(file.sampleRate, 48000);
    EXPECT_GT(AudioTestSupport::rms(AudioTestSupport::readAll(path), 0.5, 1.5), 0.02);
}

// The output being recorded goes away mid-recording: the note keeps its microphone and what
// the system track got, and is processed as usual, without a message.
TEST(SystemAudio, OutputThatDisappearsMidRecordingKeepsTheNote) {
    const auto pactl = [](const QStringList& arguments) {
        QProcess process;
        process.start(QStringLiteral("pactl"), arguments);
        process.waitForFinished(10000);
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    };
    const auto module = pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
        QStringLiteral("sink_name=vessamoor_gone")});
    ASSERT_FALSE(module.isEmpty());
    pactl({QStringLiteral("set-default-sink"), QStringLiteral("vessamoor_gone")});

    TestHome::writeFile(QStringLiteral("app/pipeline/process.sh"), "touch \"$1/processed\"\n");
    AppState state;
    state.resources().setPath(TestHome::path() + QStringLiteral("/app"));
    QSignalSpy recorded(&state, &AppState::noteRecorded);
    QSignalSpy errors(&state, &AppState::errorShown);
    state.startNote(false);
    const auto dir = state.recording.item->folder.dir;
    const bool captured
        = QTest::qWaitFor([&] { return state.recording.capturingSystemAudio; }, 10000);
    keepRecording(state, 1.0);
    pactl({QStringLiteral("unload-module"), module});
    pactl({QStringLiteral("set-default-sink"), QStringLiteral("vessamoor_null")});
    keepRecording(state, 1.0);
    const auto counted = state.recording.elapsed;
    state.stopNote();
    ASSERT_TRUE(captured);
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorded.size() == 1; }, 30000));
    EXPECT_TRUE(errors.isEmpty());
    const auto mic = AudioTestSupport::probe(dir + QStringLiteral("/mic.m4a"));
    EXPECT_GE(mic.duration, counted - 0.15) << "the microphone kept recording";
    AudioTestSupport::expectMixFollowsTheLongerTrack(dir);
}
