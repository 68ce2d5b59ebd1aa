#pragma once

#include <chrono>
#include <functional>

#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include "integrations/gmail_error.h"

// Google OAuth 2.0 for read-only Gmail access with the user's own OAuth client: the installed-
// application sign-in with PKCE (S256) and a loopback redirect, and the refresh-token grant.
// Nothing is stored here: the caller keeps the tokens.
namespace GoogleAuth {

// Settings keys of the roots of the consent page and the token endpoint.
inline const QString authRootKey = QStringLiteral("googleAuthURL");
inline const QString tokenRootKey = QStringLiteral("googleTokenURL");
inline const QString readOnlyScope
    = QStringLiteral("https://www.googleapis.com/auth/gmail.readonly");
inline constexpr std::chrono::seconds signInTime{300};

// The PKCE pair: a verifier of 48 random bytes (64 characters) and its S256 challenge.
struct Pkce {
    QString verifier;
    QString challenge;
};
Pkce makePkce();
// SHA-256 of the verifier in base64url without padding (43 characters).
QString challenge(const QString& verifier);

// Google's consent page for this client: the eight sign-in items in their fixed order, then
// the sign-in's `state`, which the redirect must bring back.
QUrl authorizationUrl(const QString& clientId, const QString& redirectUri,
    const QString& codeChallenge, const QString& state);

struct Tokens {
    QString refresh;
    QString access;
    bool operator==(const Tokens&) const = default;
};

struct Refreshed {
    QString access;
    double expiresIn = 3600; // seconds
    bool operator==(const Refreshed&) const = default;
};

// Hands the consent page to the browser without waiting for it; false when none took it.
using BrowserOpener = std::function<bool(const QUrl&)>;
bool openInBrowser(const QUrl& url);

// Opens the consent page, waits (at most `waitTime`) for the browser's redirect to the loopback
// listener and exchanges its code for the refresh and access tokens.
QCoro::Task<GmailResult<Tokens>> signIn(QString clientId, QString clientSecret,
    BrowserOpener open = openInBrowser, std::chrono::milliseconds waitTime = signInTime);

// A new access token from the refresh token.
QCoro::Task<GmailResult<Refreshed>> refresh(
    QString clientId, QString clientSecret, QString refreshToken);

} // namespace GoogleAuth
