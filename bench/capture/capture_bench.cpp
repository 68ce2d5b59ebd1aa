// Two figures of system-audio recording, each as a ratio to its goal (at most 1 meets it):
// - the processor time of recording the microphone and the system audio together, as a share
//   of one core over the recording (goal: 3 %);
// - the time from the stop to a finished "audio.m4a" of a long recording (the float system
//   track converted, then both tracks mixed), against ffmpeg's own AAC encode of the same two
//   tracks mixed into one on this machine (goal: no longer).
// Usage: capture_bench [seconds recorded, default 60] [minutes finished, default 60]
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "appstate/app_state.h"
#include "capture/recording.h"
#include "capture/recording_controller.h"
#include "support/clocks.h"

namespace {

constexpr double kCpuGoalPercent = 3.0;

bool ffmpeg(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("ffmpeg"),
        QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")}
            + arguments);
    return process.waitForFinished(-1) && process.exitCode() == 0;
}

void recordBothTracks(const QString& dir, int seconds) {
    RecordingStatus status;
    RecordingController controller(status);
    if (!controller.start(dir)) {
        std::printf("recording: the microphone cannot start (is a sound server running?)\n");
        return;
    }
    controller.startSystemAudio();
    if (!QTest::qWaitFor([&] { return controller.systemAudioSettled(); }, 10000)
        || !status.capturingSystemAudio) {
        std::printf("recording: no system audio could be captured\n");
        controller.stop([](double) {});
        return;
    }
    const auto cpuBefore = Clocks::processCpuMs();
    const auto wallBefore = Clocks::monotonicMs();
    // The event loop sleeps between the meter's ticks, as the application's does.
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const auto cpuPercent
        = (Clocks::processCpuMs() - cpuBefore) / (Clocks::monotonicMs() - wallBefore) * 100;
    bool finished = false;
    controller.stop([&](double) { finished = true; });
    if (!QTest::qWaitFor([&] { return finished; }, 60000))
        std::printf("recording: its audio took over a minute to finish\n");
    std::printf("recording both tracks (%s) for %d s: %.2f %% of one core, goal %.0f %%: "
                "ratio %.2f\n",
        qPrintable(*status.systemBackend), seconds, cpuPercent, kCpuGoalPercent,
        cpuPercent / kCpuGoalPercent);
}

void finishLongRecording(const QString& dir, int minutes) {
    const auto duration = QString::number(minutes * 60);
    const auto mic = dir + QStringLiteral("/mic.m4a");
    const auto system = dir + QStringLiteral("/system.caf");
    const auto reference = dir + QStringLiteral("/reference.caf");
    std::printf("making %d minutes of both tracks...\n", minutes);
    std::fflush(stdout);
    if (!ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("anoisesrc=c=pink:a=0.1:r=44100:d=") + duration, QStringLiteral("-ac"),
            QStringLiteral("1"), QStringLiteral("-c:a"), QStringLiteral("aac"),
            QStringLiteral("-b:a"), QStringLiteral("96k"), mic})
        || !ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("anoisesrc=c=brown:a=0.2:r=48000:d=") + duration, QStringLiteral("-ac"),
            QStringLiteral("2"), QStringLiteral("-c:a"), QStringLiteral("pcm_f32le"), system})
        || !QFile::copy(system, reference)) {
        std::printf("finishing: ffmpeg could not make the tracks\n");
        return;
    }

    auto started = Clocks::monotonicMs();
    Recording::finishFloatTrack(dir);
    const auto ours = (Clocks::monotonicMs() - started) / 1000;
    const bool converted = QFile::exists(dir + QStringLiteral("/system.m4a"))
        && !QFile::exists(system) && QFile::exists(dir + QStringLiteral("/audio.m4a"));

    started = Clocks::monotonicMs();
    const bool encoded = ffmpeg({QStringLiteral("-i"), mic, QStringLiteral("-i"), reference,
        QStringLiteral("-filter_complex"), QStringLiteral("amix=inputs=2:duration=longest"),
        QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-ar"), QStringLiteral("48000"),
        QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"),
        QStringLiteral("128k"), dir + QStringLiteral("/ffmpeg.m4a")});
    const auto theirs = (Clocks::monotonicMs() - started) / 1000;
    if (!converted || !encoded) {
        std::printf("finishing: the conversion or ffmpeg's encode failed\n");
        return;
    }
    std::printf("stop to audio.m4a for %d minutes: %.1f s, ffmpeg's encode %.1f s: ratio %.2f\n",
        minutes, ours, theirs, ours / theirs);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const auto seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    const auto minutes = argc > 2 ? std::atoi(argv[2]) : 60;
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + QStringLiteral("/recording"));
    if (seconds > 0)
        recordBothTracks(dir.path() + QStringLiteral("/recording"), seconds);
    if (minutes > 0)
        finishLongRecording(dir.path(), minutes);
    return 0;
}
