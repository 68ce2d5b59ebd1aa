/*
 * Asks for a Figma personal access token and shows the result of checking it. submit passes the
 * trimmed token to the check coroutine, which awaits the Connect callback. While the check runs,
 * m_busy disables the connect button; afterwards refresh shows the returned error, if any.
 * FigmaTokenStep and FigmaConnectSheet supply only the width, the texts and what happens after a
 * successful check.
 */
#include "integrations/views/figma_token_entry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "appstate/app_state.h"
#include "integrations/figma_api.h"
#include "library/localization.h"
#include "look/ghost_button.h"
#include "look/link_button.h"
#include "look/text_field.h"
#include "platform/web_browser.h"

FigmaTokenForm::Connect FigmaTokenForm::through(AppState& state) {
    // The lambda holds state by reference, so the AppState must outlive every form that uses it.
    return [&state](QString token) { return state.connectFigma(std::move(token)); };
}

FigmaTokenForm::FigmaTokenForm(const Face& face, Connect checkToken, std::function<void()> cancel,
    std::function<void()> connected, QWidget* parent)
    : DialogSheet(face.width, parent)
    , m_connectTitle(face.connectTitle)
    , m_checkToken(std::move(checkToken))
    , m_connected(std::move(connected)) {
    column()->addWidget(titleLabel(L(QStringLiteral("Połącz z Figmą"))));
    column()->addWidget(hintLabel(face.instructions));
    // A failure to open the browser shows as the form's error until the next submit clears it.
    m_settings = new LinkButton(L(QStringLiteral("Otwórz ustawienia Figmy")), [this] {
        WebBrowser::open(FigmaAPI::settingsPage(), this, [this](const WebBrowser::Failure&) {
            m_error = L(QStringLiteral("Nie udało się otworzyć przeglądarki."));
            refresh();
        });
    });
    column()->addWidget(m_settings);

    m_token = roundedTextField(QStringLiteral("figd_…"));
    m_token->setEchoMode(QLineEdit::Password);
    connect(m_token, &QLineEdit::textChanged, this, &FigmaTokenForm::refresh);
    column()->addWidget(m_token);

    m_errorLabel = errorLine();
    column()->addWidget(m_errorLabel);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    m_cancel = new GhostButton(L(QStringLiteral("Anuluj")), QString(), false, std::move(cancel));
    buttons->addWidget(m_cancel);
    m_connect = new GhostButton(m_connectTitle, QString(), true, [this] { submit(); });
    buttons->addWidget(m_connect);
    column()->addLayout(buttons);

    bindKeys(m_cancel, m_connect);
    setFocusProxy(m_token);
    refresh();
}

void FigmaTokenForm::submit() {
    // Ignores a second submit during a check and an empty field; refresh also disables the button
    // in both cases.
    if (m_busy || m_token->text().isEmpty())
        return;
    m_busy = true;
    m_error.reset();
    refresh();
    // Trimmed, so surrounding whitespace never reaches the check.
    check(m_token->text().trimmed());
}

QCoro::Task<> FigmaTokenForm::check(QString token) {
    // The check runs to its end even when the sheet has gone meanwhile.
    const QPointer<FigmaTokenForm> alive(this);
    auto error = co_await m_checkToken(std::move(token));
    // Members are touched only after this test, because the form may have been destroyed during
    // the await.
    if (!alive)
        co_return;
    m_error = std::move(error);
    m_busy = false;
    refresh();
    // Runs only after a successful check and only when set; the token step leaves it empty.
    if (!m_error && m_connected)
        m_connected();
}

void FigmaTokenForm::refresh() {
    m_connect->setTitle(m_busy ? L(QStringLiteral("Sprawdzam…")) : m_connectTitle);
    m_connect->setEnabled(!m_busy && !m_token->text().isEmpty());
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
}

FigmaTokenStep::FigmaTokenStep(Connect checkToken, std::function<void()> cancel, QWidget* parent)
    : FigmaTokenForm(
        {560,
            L(QStringLiteral("Jednorazowo: w Figmie wygeneruj token (Settings → Security → "
                             "Personal access tokens, odczyt plików) i wklej go tutaj. Zapisze "
                             "się w pęku kluczy systemu.")),
            L(QStringLiteral("Dalej"))},
        std::move(checkToken), std::move(cancel), {}, parent) {
}

// close serves both as cancel and as the action after success, so this sheet closes itself once a
// token checks out.
FigmaConnectSheet::FigmaConnectSheet(
    Connect checkToken, std::function<void()> close, QWidget* parent)
    : FigmaTokenForm(
        {480,
            L(QStringLiteral("1. Figma → Settings → Security → Personal access tokens → Generate "
                             "new token.\n2. Uprawnienia: odczyt plików (File content: read) i "
                             "komentarzy.\n3. Wklej token poniżej. Zostanie zapisany w pęku "
                             "kluczy systemu.")),
            L(QStringLiteral("Połącz"))},
        std::move(checkToken), close, close, parent) {
}
