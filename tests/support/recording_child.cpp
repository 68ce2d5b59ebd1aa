// The application's recording as a child process of tests: starts a voice note with the real
// microphone recorder into the library of $HOME and prints the item folder. With a number of
// milliseconds it quits the way the application does once the recording counts that long
// (however long a busy machine takes to get there); without, it records until killed and prints
// each new count of the recording as a line "counted <milliseconds> ms".
// Every message the application would show is printed as a line "error: <text>".
#include <cstdio>

#include <QGuiApplication>
#include <QTimer>

#include "app/app_identity.h"
#include "appstate/app_state.h"
#include "processing/pipeline_runner.h"

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    AppIdentity::apply();
    AppState state;
    if (const auto resources = qEnvironmentVariable("VESSAMOOR_TEST_RESOURCES");
        !resources.isEmpty())
        state.resources().setPath(resources);
    QObject::connect(&state, &AppState::errorShown, [](const QString& message) {
        std::printf("error: %s\n", qPrintable(message));
        std::fflush(stdout);
    });
    state.startNote(false);
    if (!state.recording.item)
        return 2;
    std::printf("%s\n", qPrintable(state.recording.item->folder.dir));
    std::fflush(stdout);
    if (argc > 1) {
        const auto seconds = QString::fromLocal8Bit(argv[1]).toDouble() / 1000.0;
        auto* counting = new QTimer(&app);
        QObject::connect(counting, &QTimer::timeout, &app, [&state, seconds] {
            if (state.recording.elapsed >= seconds)
                QCoreApplication::quit();
        });
        counting->start(50);
    } else {
        // What the recording counts, as it grows: the measure of what a kill may lose.
        auto* telling = new QTimer(&app);
        QObject::connect(telling, &QTimer::timeout, &app, [&state, told = -1.0]() mutable {
            if (state.recording.elapsed == told)
                return;
            told = state.recording.elapsed;
            std::printf("counted %lld ms\n", static_cast<long long>(told * 1000));
            std::fflush(stdout);
        });
        telling->start(50);
    }
    return QGuiApplication::exec();
}
