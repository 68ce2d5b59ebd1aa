/*
 * Unit tests that need no server. One table checks GmailAPI::decodeRaw on unpadded base64url text.
 * Another checks each GmailError::description in Polish and in English.
 */
#include <gtest/gtest.h>

#include "integrations/gmail_api.h"
#include "integrations/gmail_error.h"
#include "support/interface_language.h"

namespace {

// Input whose length leaves remainder 1, or which holds a non-alphabet character, decodes to empty
// bytes, the same as empty input.
TEST(GmailRaw, Base64UrlIsPaddedAndDecodedOrGivesNothing) {
    const struct {
        const char* text;
        QByteArray bytes;
    } cases[] = {
        {"SGVsbG8", "Hello"}, // remainder 3: one "="
        {"SGk", "Hi"}, // remainder 3
        {"SA", "H"}, // remainder 2: two "="
        {"SGVsbG8h", "Hello!"}, // no padding needed
        {"-_-_", "\xfb\xff\xbf"}, // the URL-safe letters
        {"SGVsb", ""}, // remainder 1 never decodes
        {"SGV*bG8", ""}, // not Base64
        {"", ""},
    };
    // The case text is streamed with any failure, so the failing input is named.
    for (const auto& c : cases)
        EXPECT_EQ(GmailAPI::decodeRaw(QString::fromLatin1(c.text)), c.bytes) << c.text;
}

// Each error is described in Polish and then in English. The Polish language lives in an inner
// scope, so it is undone before English is set. An http error with no message keeps its trailing
// space, and transport text passes through without a prefix.
TEST(GmailErrorText, EachCaseInTheInterfaceLanguage) {
    const struct {
        GmailError error;
        const char* polish;
        const char* english;
    } cases[] = {
        {GmailError::auth(QStringLiteral("brak kodu")), "Logowanie Google: brak kodu",
            "Google sign-in: brak kodu"},
        {GmailError::http(403, QStringLiteral("Forbidden")), "Gmail API: 403 Forbidden",
            "Gmail API: 403 Forbidden"},
        {GmailError::http(500, QString()), "Gmail API: 500 ", "Gmail API: 500 "},
        {GmailError::notConfigured(), "Brak Client ID z Google Cloud (krok 1).",
            "Missing the Client ID from Google Cloud (step 1)."},
        {GmailError::notConnected(), "Gmail nie jest połączony.", "Gmail isn't connected."},
        {GmailError::transport(QStringLiteral("Connection refused")), "Connection refused",
            "Connection refused"},
    };
    for (const auto& c : cases) {
        {
            const InterfaceLanguage polish("pl");
            EXPECT_EQ(c.error.description(), QString::fromUtf8(c.polish));
        }
        const InterfaceLanguage english("en");
        EXPECT_EQ(c.error.description(), QString::fromUtf8(c.english));
    }
}

} // namespace
