/*
 * Guides the user through creating their own Google OAuth client and signing in with it. The
 * fields are pre-filled from the GmailConnection's stored client id and secret. The sign-in button
 * hands both to the connection, whose changed signal drives refresh and whose connected signal
 * brings the window forward. Errors come from two places: a failure to open a console page, which
 * is held locally, and the connection's own error. The local one wins while it is set.
 */
#include "integrations/views/gmail_connect_step.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QUrl>
#include <QVBoxLayout>

#include "integrations/gmail_connection.h"
#include "library/localization.h"
#include "look/ghost_button.h"
#include "look/link_button.h"
#include "look/plain_text.h"
#include "look/symbol_view.h"
#include "look/text_field.h"
#include "look/theme.h"
#include "platform/web_browser.h"

namespace {

// One numbered instruction; the parts between double asterisks are bold.
QWidget* step(int number, const QString& text) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* numberLabel = plainLabel(
        QStringLiteral("%1.").arg(number), Theme::text(13, Theme::Weight::semibold), Theme::ink());
    // A fixed width keeps the text of every step aligned whatever the width of the number.
    numberLabel->setFixedWidth(16);
    numberLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    layout->addWidget(numberLabel, 0, Qt::AlignTop);
    // Escapes first so that characters in the text show literally, then splits on the markers. In
    // "a **b** c" the parts are "a ", "b" and " c", and every odd part, here "b", is wrapped in
    // bold tags. A lone marker with no closing pair makes the rest of the text bold.
    auto parts = text.toHtmlEscaped().split(QStringLiteral("**"));
    for (qsizetype i = 1; i < parts.size(); i += 2)
        parts[i] = QStringLiteral("<b>%1</b>").arg(parts[i]);
    auto* body = plainLabel({}, Theme::text(13), Theme::ink(), true);
    body->setTextFormat(Qt::RichText);
    body->setText(parts.join(QString()));
    layout->addWidget(body, 1);
    return row;
}

} // namespace

// The Gmail API page of the Google Cloud console library, opened by the first link.
QUrl GmailConnectStep::gmailApiPage() {
    return QUrl(
        QStringLiteral("https://console.cloud.google.com/apis/library/gmail.googleapis.com"));
}

// The console page for OAuth credentials, opened by the second link.
QUrl GmailConnectStep::credentialsPage() {
    return QUrl(QStringLiteral("https://console.cloud.google.com/apis/credentials"));
}

GmailConnectStep::GmailConnectStep(
    std::shared_ptr<GmailConnection> connection, std::function<void()> cancel, QWidget* parent)
    : DialogSheet(560, parent)
    , m_connection(std::move(connection)) {
    column()->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new SymbolView(QStringLiteral("envelope.fill"), 22, Theme::systemRed()));
    header->addWidget(titleLabel(L(QStringLiteral("Połącz z Gmailem"))), 1);
    column()->addLayout(header);
    column()->addWidget(hintLabel(L(QStringLiteral("Jednorazowo, ok. 5 minut. Vessamoor dostaje "
                                                   "dostęp tylko do odczytu, a maile trafiają "
                                                   "wyłącznie na ten komputer."))));

    auto* steps = new QVBoxLayout;
    steps->setSpacing(6);
    steps->addWidget(
        step(1, L(QStringLiteral("W Google Cloud utwórz projekt i włącz **Gmail API**."))));
    steps->addWidget(step(2,
        L(QStringLiteral("„Ekran zgody OAuth” → typ **Zewnętrzny**, dodaj swój adres jako "
                         "**użytkownik testowy**."))));
    steps->addWidget(step(3,
        L(QStringLiteral("„Dane logowania” → **Utwórz → Identyfikator klienta OAuth → Aplikacja "
                         "komputerowa**."))));
    steps->addWidget(
        step(4, L(QStringLiteral("Skopiuj **Client ID** i **Client secret** poniżej."))));
    column()->addLayout(steps);

    auto* links = new QHBoxLayout;
    links->setSpacing(16);
    m_cloud = new LinkButton(
        L(QStringLiteral("Otwórz Google Cloud")), [this] { openPage(gmailApiPage()); });
    links->addWidget(m_cloud);
    links->addWidget(new LinkButton(
        L(QStringLiteral("Dane logowania")), [this] { openPage(credentialsPage()); }));
    links->addStretch();
    column()->addLayout(links);

    m_clientId = roundedTextField(QStringLiteral("Client ID (….apps.googleusercontent.com)"));
    // Pre-filled so that reconnecting does not need the client pasted again.
    m_clientId->setText(m_connection->storedClientId());
    connect(m_clientId, &QLineEdit::textChanged, this, &GmailConnectStep::refresh);
    column()->addWidget(m_clientId);
    m_secret = roundedTextField(QStringLiteral("Client secret"));
    m_secret->setEchoMode(QLineEdit::Password);
    m_secret->setText(m_connection->storedSecret());
    connect(m_secret, &QLineEdit::textChanged, this, &GmailConnectStep::refresh);
    column()->addWidget(m_secret);

    m_error = errorLine();
    column()->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    m_cancel = new GhostButton(L(QStringLiteral("Anuluj")), QString(), false, std::move(cancel));
    buttons->addWidget(m_cancel);
    // Clears a stale browser error so the connection's own outcome can show.
    m_signIn = new GhostButton(QString(), QString(), true, [this] {
        m_browserError.reset();
        m_connection->signIn(m_clientId->text(), m_secret->text());
    });
    buttons->addWidget(m_signIn);
    column()->addLayout(buttons);
    bindKeys(m_cancel, m_signIn);
    setFocusProxy(m_clientId);

    connect(m_connection.get(), &GmailConnection::changed, this, &GmailConnectStep::refresh);
    // The browser had the focus: the step's window comes back to the front.
    connect(m_connection.get(), &GmailConnection::connected, this, [this] {
        window()->raise();
        window()->activateWindow();
    });
    refresh();
}

void GmailConnectStep::openPage(const QUrl& page) {
    WebBrowser::open(page, this, [this](const WebBrowser::Failure&) {
        m_browserError = L(QStringLiteral("Nie udało się otworzyć przeglądarki."));
        refresh();
    });
}

void GmailConnectStep::refresh() {
    const bool busy = m_connection->busy();
    m_signIn->setTitle(busy ? L(QStringLiteral("Czekam na logowanie w przeglądarce…"))
                            : L(QStringLiteral("Zaloguj przez Google")));
    // Sign-in needs both fields filled and no sign-in already in progress.
    m_signIn->setEnabled(!busy && !m_clientId->text().isEmpty() && !m_secret->text().isEmpty());
    // Example: after a page failed to open, that message shows even if the connection also reports
    // an error. The next sign-in click clears it.
    const auto error = m_browserError ? m_browserError : m_connection->error();
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
}
