#pragma once

#include <chrono>
#include <functional>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include "integrations/gmail_error.h"

// One search hit. Texts are Gmail's own, as sent: views show them as plain text.
struct GmailMessage {
    QString id;
    QString subject; // "(bez tematu)" in the interface language when the message has none
    QString from;
    QString date; // the Date header as written, not parsed
    QString snippet;
    bool operator==(const GmailMessage&) const = default;
};

// The Gmail REST API (v1) for the connected user. The only state is the access token, kept in
// memory until a minute before it expires and renewed from the refresh token in the keyring.
// Used on the GUI thread only.
namespace GmailAPI {

// Settings key of the API's root.
inline const QString apiRootKey = QStringLiteral("gmailAPIURL");

// Keyring accounts of the connection.
inline const QString clientIdAccount = QStringLiteral("gmail-client-id");
inline const QString clientSecretAccount = QStringLiteral("gmail-client-secret");
inline const QString refreshAccount = QStringLiteral("gmail-refresh");
inline const QString accountLabelAccount = QStringLiteral("gmail-account");

// The cached access token while the clock is strictly before its expiry, else a new one.
QCoro::Task<GmailResult<QString>> token();
// Empties the token cache (after a disconnect).
void forgetToken();
// Caches a token that the sign-in just gave, to be used for `validFor`.
void seedToken(const QString& access, std::chrono::seconds validFor);

// The account's address; "Gmail" when the reply has none.
QCoro::Task<GmailResult<QString>> profileEmail();

// Up to `max` messages matching a query in Gmail's own syntax, in Gmail's order. The metadata
// of the hits is fetched one after another; any failure fails the whole search.
QCoro::Task<GmailResult<QList<GmailMessage>>> search(QString query, int max);

// The complete message as Gmail stores it (RFC 822); empty when Gmail sent nothing decodable.
QCoro::Task<GmailResult<QByteArray>> raw(QString id);

// Gmail's base64url text as bytes; empty when it does not decode.
QByteArray decodeRaw(const QString& text);

// Where the token cache reads the time; tests put a fake clock here, nullptr restores the
// system clock.
void setClock(std::function<QDateTime()> now);

} // namespace GmailAPI
