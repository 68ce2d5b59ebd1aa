#include "phonelink/views/pairing_prompt.h"

#include "appstate/language_changes.h"
#include "look/keyboard_loan.h"
#include "look/window_placement.h"
#include "phonelink/phone_link.h"
#include "phonelink/views/pairing_question.h"

PairingPrompt::PairingPrompt(PhoneLink& link, AppState& state, QWidget* window)
    : QObject(window)
    , m_link(link)
    , m_state(state)
    , m_window(window) {
    connect(&m_link, &PhoneLink::pairingAsked, this, &PairingPrompt::ask);
    connect(&m_link, &PhoneLink::pairingWithdrawn, this, &PairingPrompt::withdraw);
}

PairingPrompt::~PairingPrompt() {
    delete m_question;
}

void PairingPrompt::ask(const QString& device, const QString& peerAddress) {
    withdraw();
    auto& keyboard = KeyboardLoan::shared();
    m_tookKeyboard = keyboard.mayTake() && m_window;
    // One that shows without the keyboard stands on its own: a dialog left open over the window
    // would keep clicks from it.
    auto* question
        = new PairingQuestion(device, peerAddress, m_tookKeyboard ? m_window.data() : nullptr);
    question->setAttribute(Qt::WA_DeleteOnClose);
    LanguageChanges::follow(m_state, question, [question] { question->showTexts(); });
    // The answer may open the question about the next phone waiting at once.
    connect(question, &QDialog::finished, this, [this](int result) {
        m_question = nullptr;
        // A click into the question keeps the keyboard here; Escape gives it back.
        if (m_tookKeyboard)
            KeyboardLoan::shared().giveBack();
        m_link.answerPairing(result == QDialog::Accepted);
    });
    m_question = question;
    if (m_tookKeyboard) {
        keyboard.take();
        WindowPlacement::bringForward(*m_window);
        question->open();
    } else {
        question->setAttribute(Qt::WA_ShowWithoutActivating);
        question->show();
        question->raise();
    }
}

void PairingPrompt::withdraw() {
    if (!m_question)
        return;
    // Closed without an answer of its own: the link has already counted it.
    m_question->disconnect(this);
    if (m_tookKeyboard)
        KeyboardLoan::shared().giveBack();
    m_question->close();
}
