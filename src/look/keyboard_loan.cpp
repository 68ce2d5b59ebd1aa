#include "look/keyboard_loan.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>

#include "platform/x11_windows.h"

namespace {

// The application's window with that X id.
QWindow* windowWithId(quint32 id) {
    const auto windows = QGuiApplication::allWindows();
    for (auto* window : windows) {
        if (window->handle() && window->winId() == id)
            return window;
    }
    return nullptr;
}

// Whether the user has put the keyboard in another program's window since it was taken from
// `lender`: there it stays. Still with the lender, it may yet be on its way here (requests are
// handled in turn), and it goes back all the same; with no window, or with one of no program (the
// manager's own, while the one that had it closes), it was not put anywhere.
bool movedElsewhere(quint32 lender) {
    const auto focus = X11Windows::inputFocus().value_or(0);
    const auto holder = focus ? X11Windows::programWindowHolding(focus) : std::nullopt;
    return holder && !windowWithId(*holder) && holder != X11Windows::programWindowHolding(lender);
}

} // namespace

KeyboardLoan& KeyboardLoan::shared() {
    static auto* loan = new KeyboardLoan;
    return *loan;
}

KeyboardLoan::KeyboardLoan()
    : QObject(qApp) {
    qApp->installEventFilter(this);
}

void KeyboardLoan::take() {
    m_taken = true;
    m_otherProgram = 0;
    m_ownWindow = nullptr;
    // Without an X display only the toolkit knows, and only about the application's windows.
    const auto focus = X11Windows::inputFocus();
    if (!focus)
        m_ownWindow = QGuiApplication::focusWindow();
    else if (auto* own = windowWithId(*focus))
        m_ownWindow = own;
    else
        m_otherProgram = *focus;
}

void KeyboardLoan::giveBack() {
    const auto otherProgram = std::exchange(m_otherProgram, 0);
    const QPointer<QWindow> ownWindow = std::exchange(m_ownWindow, nullptr);
    if (movedElsewhere(otherProgram))
        return;
    if (ownWindow && ownWindow->isVisible())
        ownWindow->requestActivate();
    else if (otherProgram)
        X11Windows::giveKeyboardTo(otherProgram);
}

void KeyboardLoan::userTurnedHere() {
    m_taken = false;
    m_otherProgram = 0;
    m_ownWindow = nullptr;
}

bool KeyboardLoan::eventFilter(QObject* watched, QEvent* event) {
    // Only a person's click: a window that takes the keyboard never makes one.
    if (event->type() == QEvent::MouseButtonPress && event->spontaneous()
        && watched->isWindowType())
        userTurnedHere();
    return false;
}
