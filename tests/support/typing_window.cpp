// Another program's window that the user types into, for tests: a text field in a window of its
// own, in a process of its own. Prints its X window id once shown, then a line for each Return
// that reaches it. Ends when its standard input closes.
//
// Usage: vessamoor_typing_window <x> <y> <width> <height>
#include <cstdio>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QSocketNotifier>

#include <unistd.h>

namespace {

class TypingField : public QPlainTextEdit {
protected:
    void keyPressEvent(QKeyEvent* event) override {
        QPlainTextEdit::keyPressEvent(event);
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            std::printf("return\n");
            std::fflush(stdout);
        }
    }
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const auto number = [&](int index) { return index < argc ? std::atoi(argv[index]) : 0; };
    TypingField field;
    field.setWindowTitle(QStringLiteral("Typing window"));
    field.setGeometry(number(1), number(2), number(3), number(4));
    field.show();
    std::printf("window %llu\n", static_cast<unsigned long long>(field.winId()));
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char ignored[64];
        if (::read(STDIN_FILENO, ignored, sizeof ignored) <= 0)
            QApplication::quit();
    });
    return QApplication::exec();
}
