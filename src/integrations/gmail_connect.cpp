#include "appstate/app_state.h"

#include "integrations/gmail_api.h"
#include "integrations/google_auth.h"
#include "integrations/keychain.h"
#include "library/localization.h"

namespace {

// The sign-in's access token is used this long, whatever lifetime Google gave it.
constexpr std::chrono::seconds kSeededTokenLife{3000};

} // namespace

QCoro::Task<std::optional<QString>> AppState::connectGmail(
    QString clientId, QString clientSecret, std::function<bool(const QUrl&)> openBrowser) {
    const auto tokens = co_await GoogleAuth::signIn(clientId, clientSecret, openBrowser);
    if (!tokens.value)
        co_return tokens.value.error().description();
    // A connection whose refresh token was not kept would only fail later, unexplained.
    if (!Keychain::set(clientId, GmailAPI::clientIdAccount)
        || !Keychain::set(clientSecret, GmailAPI::clientSecretAccount)
        || !Keychain::set(tokens.value->refresh, GmailAPI::refreshAccount))
        co_return L(QStringLiteral("Nie udało się zapisać danych Gmaila w pęku kluczy systemu."));
    GmailAPI::seedToken(tokens.value->access, kSeededTokenLife);
    const auto address = co_await GmailAPI::profileEmail();
    const auto label = address.value ? *address.value : QStringLiteral("Gmail");
    Keychain::set(label, GmailAPI::accountLabelAccount);
    integrations.gmailAccount = label;
    emit accountsChanged();
    co_return std::nullopt;
}
