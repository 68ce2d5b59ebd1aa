#include "phonelink/views/pairing_prompt.h"

#include <QMessageBox>
#include <QPushButton>

#include "library/localization.h"
#include "look/sheet_frame.h"
#include "phonelink/phone_link.h"

PairingPrompt::PairingPrompt(PhoneLink& link, QWidget* window)
    : QObject(window)
    , m_link(link)
    , m_window(window) {
    connect(&m_link, &PhoneLink::pairingAsked, this, &PairingPrompt::ask);
    connect(&m_link, &PhoneLink::pairingWithdrawn, this, &PairingPrompt::withdraw);
}

void PairingPrompt::ask(const QString& device, const QString& peerAddress) {
    withdraw();
    auto* box = new QMessageBox(m_window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    SheetFrame::apply(*box);
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(QStringLiteral("Vessamoor"));
    // The name comes from the phone: plain text, next to the address it came from.
    box->setText(L(QStringLiteral("Połączyć „{}” z Vessamoor?"),
        {device + QStringLiteral(" (") + peerAddress + u')'}));
    box->setInformativeText(L(QStringLiteral(
        "Nagrania z tego telefonu będą trafiać na ten komputer przez sieć Wi-Fi (bez chmury).")));
    auto* allow = box->addButton(L(QStringLiteral("Zezwól")), QMessageBox::AcceptRole);
    box->addButton(L(QStringLiteral("Odrzuć")), QMessageBox::RejectRole);
    box->setDefaultButton(allow);
    // The answer may open the prompt about the next phone waiting at once.
    connect(box, &QMessageBox::finished, this, [this, box, allow] {
        m_box = nullptr;
        m_link.answerPairing(box->clickedButton() == allow);
    });
    m_box = box;
    box->open();
}

void PairingPrompt::withdraw() {
    if (!m_box)
        return;
    // Closed without an answer of its own: the link has already counted it.
    m_box->disconnect(this);
    m_box->close();
}
