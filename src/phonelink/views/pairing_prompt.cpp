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
    // The user turns to the application (the keyboard comes to one of its windows): a question
    // waiting with its windows comes in front.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
        if (!focus || !m_question || m_tookKeyboard || focus == m_question->windowHandle())
            return;
        if (std::exchange(m_waitsUnshown, false))
            m_question->show();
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
        // raise a window it does not focus over everything, so while another program's window
        // lies over the main window's place the question waits unshown.
        QApplication::alert(m_window);
        m_waitsUnshown = X11Windows::anotherProgramShownWithin(m_window->frameGeometry());
        if (m_waitsUnshown)
            return;
        X11Windows::stackDirectlyAbove(quint32(question.winId()), quint32(m_window->winId()));
    }
    question.show();
}

void PairingPrompt::withdraw() {
    if (!m_question)
        return;
    // Closed without an answer of its own: the link has already counted it.
    m_question->disconnect(this);
    m_question->close();
}
