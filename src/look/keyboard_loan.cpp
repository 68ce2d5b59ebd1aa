#include "look/keyboard_loan.h"

#include <algorithm>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include "platform/x11_windows.h"

namespace {

// Whether the X window is one of the application's, or inside one.
bool isOwnWindow(quint32 id) {
    const auto holder = X11Windows::programWindowHolding(id);
    const auto windows = QGuiApplication::allWindows();
    return std::any_of(windows.begin(), windows.end(), [&](QWindow* window) {
        return window->handle() && (window->winId() == id || window->winId() == holder);
    });
}

// Whether the user has put the keyboard in another program's window since it was taken from
// `lender`: there it stays. Still with the lender, it may yet be on its way here (requests are
// handled in turn), and it goes back all the same; with no window, or with one of no program (the
// manager's own, while the one that had it closes), it was not put anywhere.
bool movedElsewhere(quint32 lender) {
    const auto focus = X11Windows::inputFocus().value_or(0);
    const auto holder = focus ? X11Windows::programWindowHolding(focus) : std::nullopt;
    return holder && !isOwnWindow(*holder) && holder != X11Windows::programWindowHolding(lender);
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

bool KeyboardLoan::isWithApplication() {
    // Without an X display only the toolkit knows, and only about the application's windows.
    const auto focus = X11Windows::inputFocus();
    if (!focus)
        return QGuiApplication::focusWindow() != nullptr;
    return *focus != 0 && isOwnWindow(*focus);
}

void KeyboardLoan::take(const QWidget& borrower, std::function<bool()> seen) {
    m_taken = true;
    m_borrower = &borrower;
    m_borrowerSeen = std::move(seen);
    m_otherProgram = X11Windows::inputFocus().value_or(0);
}

void KeyboardLoan::giveBack(const QWidget& borrower) {
    if (&borrower != m_borrower)
        return;
    m_borrower = nullptr;
    const auto otherProgram = std::exchange(m_otherProgram, 0);
    if (otherProgram && !movedElsewhere(otherProgram))
        X11Windows::giveKeyboardTo(otherProgram);
}

void KeyboardLoan::userTurnedHere() {
    m_taken = false;
    m_otherProgram = 0;
}

bool KeyboardLoan::isUnseenBorrower(const QObject& window) const {
    return m_borrower && m_borrower->windowHandle() == &window && !m_borrowerSeen();
}

bool KeyboardLoan::eventFilter(QObject* watched, QEvent* event) {
    // Only a person's click: a window that takes the keyboard never makes one.
    if (event->type() == QEvent::MouseButtonPress && event->spontaneous() && watched->isWindowType()
        && !isUnseenBorrower(*watched))
        userTurnedHere();
    return false;
}
