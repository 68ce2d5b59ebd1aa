// Another program's window that the user types into, for tests: a text field in a window of its
// own, in a process of its own. Prints its X window id once shown, then a line for each Return and
// for each letter that reach it, and one each time the keyboard leaves it for another window (as
// the X server tells, before the toolkit smooths short losses away), with the window that has the
// keyboard then (0 for none). Its field is magenta. Ends when its standard input closes.
//
// Usage: vessamoor_typing_window <x> <y> <width> <height>
#include <cstdio>
#include <cstdlib>

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QColor>
#include <QKeyEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QSocketNotifier>

#include <unistd.h>

namespace {

const QColor kColour(255, 0, 255);

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

class TypingField : public QPlainTextEdit {
protected:
    void keyPressEvent(QKeyEvent* event) override {
        QPlainTextEdit::keyPressEvent(event);
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            say("return");
        else if (event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
            say("letter");
    }
};

// The keyboard going to another window, not moving inside this one or taken for a moment by a
// grab (a window manager's key binding).
class FocusLosses : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_FOCUS_OUT)
            return false;
        const auto* out = static_cast<const xcb_focus_out_event_t*>(message);
        if (out->mode == XCB_NOTIFY_MODE_NORMAL && out->detail != XCB_NOTIFY_DETAIL_INFERIOR
            && out->detail != XCB_NOTIFY_DETAIL_POINTER)
            say(QByteArray("focus out ").append(QByteArray::number(focusNow())).constData());
        return false;
    }

private:
    static quint32 focusNow() {
        auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        auto* c = x11 ? x11->connection() : nullptr;
        if (!c)
            return 0;
        auto* answer = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
        const quint32 focus = answer ? answer->focus : 0;
        std::free(answer);
        return focus;
    }
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const auto number = [&](int index) { return index < argc ? std::atoi(argv[index]) : 0; };
    FocusLosses losses;
    app.installNativeEventFilter(&losses);
    TypingField field;
    field.setWindowTitle(QStringLiteral("Typing window"));
    // A colour no window of the application has, so the screen tells where it lies on top.
    auto palette = field.palette();
    palette.setColor(QPalette::Base, kColour);
    field.setPalette(palette);
    field.setGeometry(number(1), number(2), number(3), number(4));
    field.show();
    say(QByteArray("window ").append(QByteArray::number(field.winId())).constData());
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char ignored[64];
        if (::read(STDIN_FILENO, ignored, sizeof ignored) <= 0)
            QApplication::quit();
    });
    return QApplication::exec();
}
