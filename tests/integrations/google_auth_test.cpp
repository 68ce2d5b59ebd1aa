/*
 * Tests Google sign-in and its pieces: PKCE values, the consent URL, which stored server roots are
 * accepted, the loopback listener that catches the browser's redirect, and the token exchange and
 * refresh. Pure helpers are called directly. Sign-in and refresh run as coroutines driven to
 * completion by QCoro::waitFor, while GoogleStandIn serves the consent page and token endpoint and
 * plays the browser. A GoogleStandIn points the settings roots at its server while it lives, so a
 * test that overrides one of those keys must do it after constructing one. InterfaceLanguage
 * objects fix the language of the compared texts.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSettings>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

#include "google_stand_in.h"
#include "integrations/api_http.h"
#include "integrations/google_auth.h"
#include "integrations/loopback_listener.h"
#include "support/eventually.h"
#include "support/interface_language.h"

namespace {

using namespace std::chrono_literals;

// Fully decoded value of the first item with that name, or an empty string when the URL has none.
QString item(const QUrl& url, const QString& name) {
    return QUrlQuery(url).queryItemValue(name, QUrl::FullyDecoded);
}

TEST(GooglePkce, VerifierAndChallengeAreBase64UrlOfTheRightLength) {
    const QRegularExpression base64Url(QStringLiteral("^[A-Za-z0-9_-]+$"));
    for (int i = 0; i < 20; ++i) {
        const auto pkce = GoogleAuth::makePkce();
        EXPECT_EQ(pkce.verifier.size(), 64);
        // 43 is the unpadded base64url length of a 32-byte SHA-256 digest: 30 bytes make 40
        // characters and the last 2 bytes make 3 more.
        EXPECT_EQ(pkce.challenge.size(), 43);
        EXPECT_TRUE(base64Url.match(pkce.verifier).hasMatch()) << pkce.verifier.toStdString();
        EXPECT_TRUE(base64Url.match(pkce.challenge).hasMatch());
        EXPECT_EQ(pkce.challenge, GoogleAuth::challenge(pkce.verifier));
    }
    // Two fresh verifiers must differ, so a fixed or reused random source fails here.
    EXPECT_NE(GoogleAuth::makePkce().verifier, GoogleAuth::makePkce().verifier);
    // The S256 example of the PKCE standard.
    EXPECT_EQ(GoogleAuth::challenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
        QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
}

TEST(GoogleAuthorizationUrl, NineItemsInOrderWithReadableRedirectAndScope) {
    const auto url = GoogleAuth::authorizationUrl(QStringLiteral("id-1.apps"),
        QStringLiteral("http://127.0.0.1:5050"), QStringLiteral("chal"), QStringLiteral("st"));
    EXPECT_EQ(url.scheme(), QStringLiteral("https"));
    EXPECT_EQ(url.host(), QStringLiteral("accounts.google.com"));
    EXPECT_EQ(url.path(), QStringLiteral("/o/oauth2/v2/auth"));
    // Compared as an ordered list of decoded pairs, so a missing, extra, repeated or reordered
    // item fails, not only a wrong value.
    const QList<std::pair<QString, QString>> expected = {
        {"client_id", "id-1.apps"},
        {"redirect_uri", "http://127.0.0.1:5050"},
        {"response_type", "code"},
        {"scope", "https://www.googleapis.com/auth/gmail.readonly"},
        {"code_challenge", "chal"},
        {"code_challenge_method", "S256"},
        {"access_type", "offline"},
        {"prompt", "consent"},
        {"state", "st"},
    };
    EXPECT_EQ(QUrlQuery(url).queryItems(QUrl::FullyDecoded), expected);
    // The decoded comparison cannot see escaping, so the encoded form must keep ':' and '/' of the
    // redirect as they are, and the following '&' shows it is not the last item.
    EXPECT_TRUE(url.toString(QUrl::FullyEncoded)
                    .contains(QStringLiteral("redirect_uri=http://127.0.0.1:5050&")));
}

TEST(GoogleRoots, OnlyHttpsOrLoopbackHttpIsTakenFromTheSettings) {
    const auto key = QStringLiteral("testRoot");
    const auto fallback = QStringLiteral("https://fallback.example");
    const struct {
        const char* stored;
        const char* used;
    } cases[] = {
        {"https://staging.example:8443", "https://staging.example:8443"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://localhost:9", "http://localhost:9"},
        {"http://[::1]:9", "http://[::1]:9"},
        {"http://example.com", "https://fallback.example"},
        {"http://127.0.0.1.example.com", "https://fallback.example"},
        {"ftp://127.0.0.1", "https://fallback.example"},
        {"127.0.0.1:80", "https://fallback.example"},
        {"", "https://fallback.example"},
    };
    for (const auto& c : cases) {
        QSettings().setValue(key, QString::fromUtf8(c.stored));
        EXPECT_EQ(ApiHttp::root(key, fallback), QUrl(QString::fromUtf8(c.used))) << c.stored;
    }
    // EXPECT failures do not stop the loop, so the key is removed even when a case fails.
    QSettings().remove(key);
}

// What the listener made of one raw browser request: the outcome, or nothing while it waits.
struct ListenerCase {
    const char* name;
    QList<QByteArray> chunks; // sent one after another, the connection left open
    // std::nullopt means the listener answered but is still waiting; a value is the code or the
    // auth error it ended with.
    std::optional<std::expected<QString, GmailError>> outcome;
    bool successPage = false;
};

// Each case opens a fresh listener for state S, feeds the chunks, waits for the listener to close
// the connection, then checks outcome and page. The cases show that a code wins over an error, the
// first code wins, and a wrong or missing state or another path keeps the wait going.
TEST(LoopbackListener, ReadsTheRequestLineAndEndsOnlyOnItsOwnState) {
    const InterfaceLanguage polish("pl");
    // This many bytes of padding push the line past the limit, while code and state sit before the
    // cut and are still read.
    const QByteArray longTail(LoopbackListener::maxRequestLine, 'a');
    const auto code = [](const char* value) {
        return std::optional<std::expected<QString, GmailError>>(QString::fromUtf8(value));
    };
    const auto error = [](const char* value) {
        return std::optional<std::expected<QString, GmailError>>(
            std::unexpected(GmailError::auth(QString::fromUtf8(value))));
    };
    const ListenerCase cases[] = {
        {"code", {"GET /?code=4/abc&state=S HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"}, code("4/abc"),
            true},
        {"line in pieces", {"GET /?code=a", "bc&sta", "te=S HTTP/1.1\r\n"}, code("abc"), true},
        {"code and error", {"GET /?error=x&code=c1&state=S HTTP/1.1\r\n"}, code("c1"), true},
        {"first of two codes", {"GET /?code=c1&code=c2&state=S HTTP/1.1\r\n"}, code("c1"), true},
        {"refused", {"GET /?error=access_denied&state=S HTTP/1.1\r\n"}, error("access_denied")},
        {"markup in the error", {"GET /?error=%3Cb%3Ex%3C/b%3E&state=S HTTP/1.1\r\n"},
            error("<b>x</b>")},
        {"neither", {"GET /?state=S HTTP/1.1\r\n"}, error("brak kodu")},
        {"another state", {"GET /?code=c1&state=T HTTP/1.1\r\n"}, std::nullopt},
        {"no state", {"GET /?code=c1 HTTP/1.1\r\n"}, std::nullopt},
        {"favicon", {"GET /favicon.ico?code=c1&state=S HTTP/1.1\r\n"}, std::nullopt},
        {"method only", {"GET\r\n\r\n"}, std::nullopt},
        {"line too long", {"GET /?code=c9&state=S&pad=" + longTail}, code("c9"), true},
        {"line never ends", {"GET /?code=c7&state=S"}, code("c7"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Time enough for the pieces to arrive on a busy machine; a line that never ends waits
        // it out.
        LoopbackListener listener(QStringLiteral("S"), 10s, 2s);
        ASSERT_TRUE(listener.listen());
        QTcpSocket browser;
        browser.connectToHost(QHostAddress::LocalHost, listener.port());
        ASSERT_TRUE(browser.waitForConnected(2000));
        // The pauses let the pieces arrive as separate reads, so the listener has to join a line
        // split inside a name or a value.
        for (const auto& chunk : c.chunks) {
            browser.write(chunk);
            browser.flush();
            QTest::qWait(20);
        }
        QByteArray answer;
        // The comma expression drains the socket on every poll, since bytes that arrive before the
        // close must be kept; the wait ends once the listener has closed the connection.
        EXPECT_EVENTUALLY(
            (answer += browser.readAll(), browser.state() == QAbstractSocket::UnconnectedState),
            20000);
        answer += browser.readAll();
        // For the waiting cases this shows the listener answered and closed this connection while
        // its own outcome stayed empty.
        EXPECT_EQ(listener.outcome(), c.outcome);
        const auto page = QString::fromUtf8(answer);
        EXPECT_TRUE(page.startsWith(QStringLiteral("HTTP/1.1 200 OK\r\n")));
        EXPECT_TRUE(page.contains(c.successPage
                ? QStringLiteral("Połączono z Gmailem. Możesz wrócić do Vessamoor.")
                : QStringLiteral("Logowanie przerwane.")));
        // The length counts bytes: "ą", "ó", "ł" take two, "⊙" three.
        const auto bodyStart = answer.indexOf("\r\n\r\n") + 4;
        // The first Content-Length header is read; a missing one gives 0, which only an empty body
        // would match. The body starts 4 bytes past the first blank line.
        const auto length = QRegularExpression(QStringLiteral("Content-Length: (\\d+)"))
                                .match(page)
                                .captured(1)
                                .toLongLong();
        // A length counted in characters instead of UTF-8 bytes would come out one short for each
        // two-byte Polish letter.
        EXPECT_EQ(length, answer.size() - bodyStart);
    }
}

// A favicon request is answered and closed without ending the wait; the redirect on a second
// connection ends it, and after that the port accepts no connection.
TEST(LoopbackListener, WaitsOnAfterAnIconRequestUntilTheRealRedirect) {
    LoopbackListener listener(QStringLiteral("S"), 10s);
    ASSERT_TRUE(listener.listen());
    for (const QByteArray request :
        {"GET /favicon.ico HTTP/1.1\r\n\r\n", "GET /?code=real&state=S HTTP/1.1\r\n\r\n"}) {
        // Checked before each request, so the outcome is shown to be empty even after the
        // favicon's connection has closed.
        EXPECT_FALSE(listener.outcome());
        QTcpSocket browser;
        browser.connectToHost(QHostAddress::LocalHost, listener.port());
        ASSERT_TRUE(browser.waitForConnected(2000));
        browser.write(request);
        EXPECT_EVENTUALLY_EQ(browser.state(), QAbstractSocket::UnconnectedState, 20000);
    }
    using Outcome = std::optional<std::expected<QString, GmailError>>;
    EXPECT_EQ(listener.outcome(), Outcome(QStringLiteral("real")));
    QTcpSocket late;
    late.connectToHost(QHostAddress::LocalHost, listener.port());
    EXPECT_FALSE(late.waitForConnected(500)) << "the listener closes once the wait has ended";
}

// Runs GoogleAuth::signIn to completion on the test's thread, with a browser that follows the
// consent redirect to the sign-in's own listener. The secret holds '/' and '+' so its form
// encoding can be checked.
class GoogleSignIn : public ::testing::Test {
protected:
    GmailResult<GoogleAuth::Tokens> signIn(std::chrono::milliseconds waitTime = 10s) {
        return QCoro::waitFor(GoogleAuth::signIn(
            QStringLiteral("client-1"), QStringLiteral("sec/ret+1"), google.browser(), waitTime));
    }

    GoogleStandIn google;
};

// Consent returns a code and the scope; the reply's refresh and access tokens come back as Tokens
// in that order.
TEST_F(GoogleSignIn, ExchangesTheRedirectedCodeWithTheSameRedirectAndVerifier) {
    google.consent({{QStringLiteral("code"), QStringLiteral("4/0Ab")},
        {QStringLiteral("scope"), GoogleAuth::readOnlyScope}});
    google.tokens(R"({"access_token": "acc", "refresh_token": "ref", "expires_in": 3599})");

    EXPECT_EQ(signIn().value, (GoogleAuth::Tokens{QStringLiteral("ref"), QStringLiteral("acc")}));

    ASSERT_EQ(google.opened.size(), 1);
    const auto& consent = google.opened.first();
    const auto redirect = item(consent, QStringLiteral("redirect_uri"));
    EXPECT_TRUE(redirect.startsWith(QStringLiteral("http://127.0.0.1:"))) << redirect.toStdString();
    EXPECT_EQ(item(consent, QStringLiteral("state")).size(), 43);

    const auto form = google.tokenForm(0);
    // Exactly these six fields in this order, checked by name and then by value.
    ASSERT_EQ(form.size(), 6);
    const QStringList names
        = {"code", "client_id", "client_secret", "redirect_uri", "grant_type", "code_verifier"};
    for (qsizetype i = 0; i < form.size(); ++i)
        EXPECT_EQ(form[i].first, names[i]);
    EXPECT_EQ(form[0].second, QStringLiteral("4/0Ab"));
    EXPECT_EQ(form[2].second, QStringLiteral("sec/ret+1"));
    EXPECT_EQ(form[3].second, redirect) << "byte for byte the redirect of the consent page";
    EXPECT_EQ(form[4].second, QStringLiteral("authorization_code"));
    // Ties the two requests together: the verifier sent to the token endpoint must hash to the
    // challenge shown on the consent page.
    EXPECT_EQ(
        GoogleAuth::challenge(form[5].second), item(consent, QStringLiteral("code_challenge")));
    const auto body = google.server.requests(QStringLiteral("/token")).first().body;
    // On the wire the secret is percent-encoded, '/' as %2F and '+' as %2B; a bare '+' in a form
    // body would be read as a space.
    EXPECT_TRUE(body.contains("client_secret=sec%2Fret%2B1&")) << body.toStdString();
    EXPECT_EQ(google.server.requests(QStringLiteral("/token")).first().header("Content-Type"),
        "application/x-www-form-urlencoded");
}

// Google's error value becomes the auth error's text, and no code exchange is tried.
TEST_F(GoogleSignIn, RefusedConsentEndsWithGooglesErrorCode) {
    google.consent({{QStringLiteral("error"), QStringLiteral("access_denied")}});
    EXPECT_EQ(signIn().value, std::unexpected(GmailError::auth(QStringLiteral("access_denied"))));
    EXPECT_TRUE(google.server.requests(QStringLiteral("/token")).isEmpty());
}

TEST_F(GoogleSignIn, GivesUpWhenNoRedirectComes) {
    const InterfaceLanguage english("en");
    // A redirect without the sign-in's state does not count.
    google.consent({{QStringLiteral("code"), QStringLiteral("forged")}}, false);
    // With no state in the redirect the listener keeps waiting, so the 600 ms limit ends the
    // sign-in.
    const auto result = signIn(600ms);
    EXPECT_EQ(result.value,
        std::unexpected(GmailError::auth(QStringLiteral("przekroczono czas logowania"))));
    // With English active the expected detail is still the Polish text, and description puts the
    // English "Google sign-in: " before it.
    EXPECT_EQ(result.value.error().description(),
        QStringLiteral("Google sign-in: przekroczono czas logowania"));
    EXPECT_TRUE(google.server.requests(QStringLiteral("/token")).isEmpty());
}

// An access token without a refresh token is an error; for the 400 reply the error_description
// text becomes the error.
TEST_F(GoogleSignIn, TokenReplyWithoutBothTokensIsAnError) {
    google.consent({{QStringLiteral("code"), QStringLiteral("c")}});
    google.tokens(R"({"access_token": "acc"})");
    EXPECT_EQ(signIn().value, std::unexpected(GmailError::auth(QStringLiteral("brak tokenu"))));
    google.tokens(R"({"error": "invalid_grant", "error_description": "Bad Request"})", 400);
    EXPECT_EQ(signIn().value, std::unexpected(GmailError::auth(QStringLiteral("Bad Request"))));
}

// The opener's false result becomes the auth error carrying the Polish message.
TEST_F(GoogleSignIn, ABrowserThatCannotOpenEndsAtOnce) {
    const InterfaceLanguage polish("pl");
    const auto result = QCoro::waitFor(GoogleAuth::signIn(
        QStringLiteral("c"), QStringLiteral("s"), [](const QUrl&) { return false; }));
    EXPECT_EQ(result.value,
        std::unexpected(GmailError::auth(QStringLiteral("Nie udało się otworzyć przeglądarki."))));
}

// Each case re-routes the token endpoint and refreshes once. The cases show that expires_in falls
// back to 3600 when absent or a string, error_description is preferred over error, and a
// non-string token or a non-JSON reply gives the generic Polish failure text.
TEST(GoogleRefresh, ReadsTheAccessTokenAndLifetimeOrGooglesError) {
    const InterfaceLanguage polish("pl");
    GoogleStandIn google;
    using Refreshed = GoogleAuth::Refreshed;
    const struct {
        int status;
        QByteArray body;
        std::expected<Refreshed, GmailError> value;
    } cases[] = {
        {200, R"({"access_token": "a1", "expires_in": 1800})", Refreshed{"a1", 1800}},
        {200, R"({"access_token": "a1"})", Refreshed{"a1", 3600}},
        {200, R"({"access_token": "a1", "expires_in": "1800"})", Refreshed{"a1", 3600}},
        {400, R"({"error": "invalid_grant", "error_description": "Token has been revoked."})",
            std::unexpected(GmailError::auth("Token has been revoked."))},
        {400, R"({"error": "invalid_client"})",
            std::unexpected(GmailError::auth("invalid_client"))},
        {200, R"({"access_token": 5})",
            std::unexpected(GmailError::auth("odświeżenie tokenu nieudane"))},
        {502, "<html>Bad gateway</html>",
            std::unexpected(GmailError::auth("odświeżenie tokenu nieudane"))},
    };
    for (const auto& c : cases) {
        google.tokens(c.body, c.status);
        const auto result = QCoro::waitFor(GoogleAuth::refresh(
            QStringLiteral("client-1"), QStringLiteral("secret"), QStringLiteral("1//ref&x=y")));
        EXPECT_EQ(result.value, c.value) << c.body.toStdString();
    }
    const QList<std::pair<QString, QString>> form
        = {{"client_id", "client-1"}, {"client_secret", "secret"}, {"refresh_token", "1//ref&x=y"},
            {"grant_type", "refresh_token"}};
    EXPECT_EQ(google.tokenForm(0), form);
}

// The token endpoint answers 307 pointing at another local server; a 307 keeps method and body, so
// following it would resend the client secret there.
TEST(GoogleRequests, RedirectsToAnotherOriginAreNotFollowed) {
    GoogleStandIn google;
    LocalHttpServer elsewhere;
    elsewhere.route("POST", QStringLiteral("/token"), {200, R"({"access_token": "stolen"})"});
    LocalHttpServer::Response moved{307, {}, {}};
    moved.headers.append({"Location", elsewhere.url().toEncoded() + "/token"});
    google.server.route("POST", QStringLiteral("/token"), moved);

    const auto result = QCoro::waitFor(GoogleAuth::refresh(
        QStringLiteral("client-1"), QStringLiteral("secret"), QStringLiteral("refresh")));
    EXPECT_FALSE(result.value);
    EXPECT_FALSE(elsewhere.waitForRequests(1, 300)) << "the secret never leaves the origin";
}

// Overrides the token root, already set to the local server, with a URL nothing listens on; the
// GoogleStandIn destructor still removes the key afterwards.
TEST(GoogleRequests, TransportFailureKeepsTheSystemsDescription) {
    GoogleStandIn google;
    QSettings().setValue(GoogleAuth::tokenRootKey, LocalHttpServer::deadUrl().toString());
    const auto result = QCoro::waitFor(
        GoogleAuth::refresh(QStringLiteral("c"), QStringLiteral("s"), QStringLiteral("r")));
    ASSERT_FALSE(result.value);
    EXPECT_EQ(result.value.error().kind, GmailError::Kind::transport);
    EXPECT_FALSE(result.value.error().description().isEmpty());
}

} // namespace
