#include "phonelink/views/pairing_prompt.h"

#include <utility>

#include <QApplication>
#include <QWindow>

#include "appstate/language_changes.h"
#include "look/keyboard_loan.h"
#include "look/window_placement.h"
#include "phonelink/phone_link.h"
#include "phonelink/views/pairing_question.h"
#include "platform/x11_windows.h"

PairingPrompt::PairingPrompt(PhoneLink& link, AppState& state, QWidget* window)
    : QObject(window)
    , m_link(link)
    , m_state(state)
    , m_window(window) {
    connect(&m_link, &PhoneLink::pairingAsked, this, &PairingPrompt::ask);
    connect(&m_link, &PhoneLink::pairingWithdrawn, this, &PairingPrompt::withdraw);
    // Menus and lists that close, for a question waiting for them.
    qApp->installEventFilter(this);
    // The user turns to the application (the keyboard comes to one of its windows): a question
    // waiting with its windows comes in front.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
        if (!focus || !m_question || m_tookKeyboard || focus == m_question->windowHandle())
            return;
        askForAttention(false);
        if (std::exchange(m_waitsUnshown, false))
            present(*m_question);
        m_question->raise();
    });
}

PairingPrompt::~PairingPrompt() {
    delete m_question;
}

PairingQuestion* PairingPrompt::question() const {
    return m_question;
}

void PairingPrompt::ask(const QString& device, const QString& peerAddress) {
    withdraw();
    auto& keyboard = KeyboardLoan::shared();
    m_tookKeyboard = keyboard.mayTake() && m_window;
    m_waitsUnshown = false;
    m_waitsForPopups = false;
    // One that shows without the keyboard stands on its own: a dialog left open over the window
    // would keep clicks from it.
    auto* question
        = new PairingQuestion(device, peerAddress, m_tookKeyboard ? m_window.data() : nullptr);
    question->setAttribute(Qt::WA_DeleteOnClose);
    LanguageChanges::follow(m_state, question, [question] { question->showTexts(); });
    // The answer may open the question about the next phone waiting at once. A question that took
    // the keyboard gives it back as it closes, unless the user turned here meanwhile.
    connect(question, &QDialog::finished, this, [this](int result) {
        m_question = nullptr;
        askForAttention(false);
        m_link.answerPairing(result == QDialog::Accepted);
    });
    m_question = question;
    if (m_tookKeyboard) {
        keyboard.take(*question, [question] { return question->hasBeenSeen(); });
        WindowPlacement::bringForward(*m_window);
        question->open();
    } else {
        showWithoutKeyboard(*question);
    }
}

void PairingPrompt::showWithoutKeyboard(PairingQuestion& question) {
    question.setAttribute(Qt::WA_ShowWithoutActivating);
    if (m_window && !KeyboardLoan::isWithApplication()) {
        // The user works in another program: the question waits with the main window, never over
        // that program's windows, where the user's clicks are meant for it. A window manager may
        // raise a window it does not focus over everything, so while the main window is out of
        // sight, closed or behind another program's window, the question waits unshown.
        askForAttention(true);
        m_waitsUnshown = !m_window->isVisible() || m_window->isMinimized()
            || X11Windows::anotherProgramShownOver(quint32(m_window->winId()));
        if (m_waitsUnshown)
            return;
        X11Windows::stackDirectlyAbove(quint32(question.winId()), quint32(m_window->winId()));
    }
    present(question);
}

void PairingPrompt::present(PairingQuestion& question) {
    // Showing a window closes the application's open menus and lists: it waits until they close.
    m_waitsForPopups = QApplication::activePopupWidget() != nullptr;
    if (m_waitsForPopups)
        return;
    question.show();
    // Shown as a dialog of no window in particular, it would go behind whichever window of the
    // application the user raises; the toolkit sets that anew with each show.
    X11Windows::makeTransientForGroup(quint32(question.winId()));
}

bool PairingPrompt::eventFilter(QObject* watched, QEvent* event) {
    if (m_waitsForPopups && event->type() == QEvent::Hide && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->windowType() == Qt::Popup) {
        // Once the popup has closed, and the one it came from, when it was a submenu.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_waitsForPopups && m_question && !QApplication::activePopupWidget())
                    present(*m_question);
            },
            Qt::QueuedConnection);
    }
    return false;
}

void PairingPrompt::askForAttention(bool asking) {
    if (m_window && std::exchange(m_askingForAttention, asking) != asking)
        X11Windows::askForAttention(quint32(m_window->winId()), asking);
}

void PairingPrompt::withdraw() {
    if (!m_question)
        return;
    // Closed without an answer of its own: the link has already counted it.
    m_question->disconnect(this);
    m_question->close();
    askForAttention(false);
}
