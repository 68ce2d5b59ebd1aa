// The application's recording as a child process of tests: starts a voice note with the real
// microphone recorder into the library of $HOME and prints the item folder. With a number of
// milliseconds it then quits the way the application does; without, it records until killed.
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
    if (argc > 1)
        QTimer::singleShot(QString::fromLocal8Bit(argv[1]).toInt(), &app, &QCoreApplication::quit);
    return QGuiApplication::exec();
}
