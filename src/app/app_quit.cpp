#include "app/app_quit.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace AppQuit {

namespace {

bool quitting = false;

} // namespace

void followLoopOf(QCoreApplication& app) {
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [] { quitting = true; });
}

void now() {
    quitting = true;
    // Unlike quit(), exit() asks no window to close first: one that refuses would cancel it.
    QCoreApplication::exit(0);
}

bool underway() {
    return quitting;
}

} // namespace AppQuit

QuitKey::QuitKey(QCoreApplication& app)
    : QObject(&app) {
    app.installEventFilter(this);
}

bool QuitKey::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->keyCombination()
            == QKeyCombination(Qt::ControlModifier, Qt::Key_Q)) {
        emit pressed();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
