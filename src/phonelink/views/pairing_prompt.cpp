#include "phonelink/views/pairing_prompt.h"

#include "phonelink/phone_link.h"
#include "phonelink/views/pairing_question.h"

PairingPrompt::PairingPrompt(PhoneLink& link, QWidget* window)
    : QObject(window)
    , m_link(link)
    , m_window(window) {
    connect(&m_link, &PhoneLink::pairingAsked, this, &PairingPrompt::ask);
    connect(&m_link, &PhoneLink::pairingWithdrawn, this, &PairingPrompt::withdraw);
}

void PairingPrompt::ask(const QString& device, const QString& peerAddress) {
    withdraw();
    auto* question = new PairingQuestion(device, peerAddress, m_window);
    question->setAttribute(Qt::WA_DeleteOnClose);
    // The answer may open the question about the next phone waiting at once.
    connect(question, &QDialog::finished, this, [this](int result) {
        m_question = nullptr;
        m_link.answerPairing(result == QDialog::Accepted);
    });
    m_question = question;
    question->open();
}

void PairingPrompt::withdraw() {
    if (!m_question)
        return;
    // Closed without an answer of its own: the link has already counted it.
    m_question->disconnect(this);
    m_question->close();
}
