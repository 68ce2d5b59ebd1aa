// Audio seconds transcribed per wall-clock second by whisper-cli on 60 s of synthetic speech,
// for models of the tiny, base and large-v3-turbo shapes with 2, 4 and all cores, each beside
// its floor. The models are generated with random weights (no model is downloaded): the
// encoder's work is that of the real model, the decoder's only roughly so. whisper-cli runs as
// the processing script runs it, except that it never falls back to decoding again at a
// higher temperature, which a random model does on every window and a trained one seldom.

#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "support/whisper_model_file.h"

namespace {

constexpr double kAudioSeconds = 60;
// Real time: below it a recording takes longer to transcribe than it lasted, and a day of
// calls piles up behind the recorder.
constexpr double kFloor = 1.0;

const char* kSpeech
    = "This is a voice note about the project. We agreed on the budget for the next quarter and "
      "on who prepares the offer. The client asked for a simpler layout of the start page, a "
      "shorter sign-up form and a price list that fits on one screen. Anna will send the first "
      "draft on Tuesday, and we meet again on Thursday to go through the open questions: the "
      "hosting costs, the deadline for the second phase and the translations.";

// The same places the processing script looks at.
QString findWhisper() {
    auto dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    const auto built = dataHome + QStringLiteral("/vessamoor/bin/whisper-cli");
    if (QFileInfo(built).isExecutable())
        return built;
    return QStandardPaths::findExecutable(QStringLiteral("whisper-cli"));
}

bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    // As the processing script runs it.
    auto environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("OMP_WAIT_POLICY")))
        environment.insert(QStringLiteral("OMP_WAIT_POLICY"), QStringLiteral("passive"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool ok = process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
    // Its chatter only when it failed.
    if (!ok)
        std::fputs(process.readAll().right(4000).constData(), stderr);
    return ok;
}

// 60 s of 16 kHz mono speech: the spoken paragraph, repeated.
bool writeSpeech(const QString& folder) {
    const auto once = folder + QStringLiteral("/once.wav");
    return run(QStringLiteral("espeak-ng"),
               {QStringLiteral("-w"), once, QString::fromUtf8(kSpeech)})
        && run(QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                QStringLiteral("-stream_loop"), QStringLiteral("-1"), QStringLiteral("-i"), once,
                QStringLiteral("-t"), QString::number(kAudioSeconds), QStringLiteral("-ar"),
                QStringLiteral("16000"), QStringLiteral("-ac"), QStringLiteral("1"),
                QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"),
                folder + QStringLiteral("/speech.wav")});
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto whisper = findWhisper();
    if (whisper.isEmpty()) {
        std::fputs("whisper-cli is not installed: scripts/setup builds it.\n", stderr);
        return 1;
    }
    // Beside the build rather than in /tmp, which may live in memory: the largest model
    // takes 1.6 GB.
    QTemporaryDir work(QDir::current().filePath(QStringLiteral("whisper-bench-XXXXXX")));
    if (!work.isValid() || !writeSpeech(work.path())) {
        std::fputs("Could not prepare the speech (espeak-ng and ffmpeg are needed).\n", stderr);
        return 1;
    }

    const int all = QThread::idealThreadCount();
    QList<int> coreCounts;
    for (const int cores : {2, 4, all}) {
        if (cores <= all && !coreCounts.contains(cores))
            coreCounts.append(cores);
    }

    std::printf("whisper-cli: %s\n", qPrintable(whisper));
    std::printf(
        "%.0f s of speech; models with random weights, no temperature fallback\n\n", kAudioSeconds);
    std::printf("%-16s %5s %9s %9s %7s\n", "model", "cores", "wall (s)", "speed", "floor");
    bool belowFloor = false;
    for (const auto& shape : {WhisperModelFile::Shape::tiny(), WhisperModelFile::Shape::base(),
             WhisperModelFile::Shape::largeV3Turbo()}) {
        const auto model = work.filePath(shape.name + QStringLiteral(".bin"));
        if (!WhisperModelFile::write(model, shape)) {
            std::fprintf(stderr, "Could not write the %s model.\n", qPrintable(shape.name));
            return 1;
        }
        for (const int cores : coreCounts) {
            QElapsedTimer clock;
            clock.start();
            const bool ok = run(whisper,
                {QStringLiteral("-m"), model, QStringLiteral("-f"),
                    work.filePath(QStringLiteral("speech.wav")), QStringLiteral("-l"),
                    QStringLiteral("auto"), QStringLiteral("-osrt"), QStringLiteral("-oj"),
                    QStringLiteral("-of"), work.filePath(QStringLiteral("out")),
                    QStringLiteral("-t"), QString::number(cores), QStringLiteral("-nf")});
            const double wall = double(clock.elapsed()) / 1000.0;
            if (!ok) {
                std::printf("%-16s %5d %9s\n", qPrintable(shape.name), cores, "failed");
                belowFloor = true;
                continue;
            }
            const double speed = kAudioSeconds / wall;
            belowFloor = belowFloor || speed < kFloor;
            std::printf("%-16s %5d %9.1f %8.2fx %6.2fx%s\n", qPrintable(shape.name), cores, wall,
                speed, kFloor, speed < kFloor ? "  below the floor" : "");
            std::fflush(stdout);
        }
        QFile::remove(model);
    }
    return belowFloor ? 2 : 0;
}
