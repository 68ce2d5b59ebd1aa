/*
 * Turns a GmailError into user-facing text: localized fixed phrases for missing setup, a localized
 * wrapper for sign-in failures, and the bare message for transport errors.
 */
#include "integrations/gmail_error.h"

#include "library/localization.h"

QString GmailError::description() const {
    switch (kind) {
    case Kind::auth:
        return L(QStringLiteral("Logowanie Google: {}"), {message});
    case Kind::http:
        // Shown as Google's own words, in no language of ours.
        return QStringLiteral("Gmail API: ") + QString::number(status) + u' ' + message;
    case Kind::notConfigured:
        return L(QStringLiteral("Brak Client ID z Google Cloud (krok 1)."));
    case Kind::notConnected:
        return L(QStringLiteral("Gmail nie jest połączony."));
    case Kind::transport:
        return message;
    }
    // Reached only for a kind outside the enumerators, where it falls back to the stored message.
    return message;
}
