/*
 * Tests GmailAPI against GoogleStandIn, with the connection values kept in the keyring. The
 * fixture builds on GmailConnectionTest, which provides google, connect(), the adjustable clock
 * now and tokenRequests(). SetUp serves a one-hour access token and a profile reply. GmailApiTest
 * covers token reuse, error mapping and redirects through profileEmail. GmailSearchTest covers
 * search and raw message fetches.
 */
#include <gtest/gtest.h>

#include "google_stand_in.h"
#include "integrations/gmail_api.h"
#include "integrations/keychain.h"
#include "support/interface_language.h"

namespace {

using namespace std::chrono_literals;

class GmailApiTest : public GmailConnectionTest {
protected:
    void SetUp() override {
        GmailConnectionTest::SetUp();
        // Every token request is answered with a one-hour token unless a test replaces the reply.
        google.tokens(R"({"access_token": "tok1", "expires_in": 3600})");
        google.gmail(QStringLiteral("profile"), R"({"emailAddress": "ala@example.com"})");
    }

    // Blocks on the coroutine with QCoro::waitFor, which runs the event loop until the result
    // arrives.
    GmailResult<QString> profile() { return QCoro::waitFor(GmailAPI::profileEmail()); }
    // Takes the Authorization header of the latest profile request. It needs at least one such
    // request.
    QByteArray lastBearer() const {
        return google.server.requests(QStringLiteral("/gmail/v1/users/me/profile"))
            .last()
            .header("Authorization");
    }
};

// A client id alone is still notConfigured, and the secret is needed too. With both but no
// connection the error is notConnected. No case reaches the server.
TEST_F(GmailApiTest, MissingConnectionValuesSendNothing) {
    EXPECT_EQ(profile().value, std::unexpected(GmailError::notConfigured()));
    ASSERT_TRUE(Keychain::set(QStringLiteral("client-1"), GmailAPI::clientIdAccount));
    EXPECT_EQ(profile().value, std::unexpected(GmailError::notConfigured()));
    ASSERT_TRUE(Keychain::set(QStringLiteral("secret-1"), GmailAPI::clientSecretAccount));
    EXPECT_EQ(profile().value, std::unexpected(GmailError::notConnected()));
    EXPECT_TRUE(google.server.requests().isEmpty());
}

// A 3600 s token is renewed 60 s early, at 3600 − 60 = 3540 s. It is still reused at 3539 s.
TEST_F(GmailApiTest, TokenIsReusedUntilAMinuteBeforeItExpires) {
    connect();
    const auto start = now;
    EXPECT_EQ(profile().value, QStringLiteral("ala@example.com"));
    EXPECT_EQ(tokenRequests(), 1);
    EXPECT_EQ(lastBearer(), "Bearer tok1");
    const QList<std::pair<QString, QString>> form
        = {{"client_id", "client-1"}, {"client_secret", "secret-1"}, {"refresh_token", "refresh-1"},
            {"grant_type", "refresh_token"}};
    EXPECT_EQ(google.tokenForm(0), form);

    // Moving the clock after the first request checks reuse without a token request.
    now = start.addSecs(3539);
    profile();
    EXPECT_EQ(tokenRequests(), 1);

    // At the very moment of expiry the token is renewed; a failed renewal keeps the old one.
    now = start.addSecs(3540);
    google.tokens(
        R"({"error": "invalid_grant", "error_description": "Token has been revoked."})", 400);
    EXPECT_EQ(profile().value,
        std::unexpected(GmailError::auth(QStringLiteral("Token has been revoked."))));
    EXPECT_EQ(tokenRequests(), 2);
    // After the failed renewal the clock goes back to 100 s. The old tok1 is still cached and used
    // with no new request.
    now = start.addSecs(100);
    EXPECT_TRUE(profile().value);
    EXPECT_EQ(lastBearer(), "Bearer tok1");
    EXPECT_EQ(tokenRequests(), 2);

    // At 4000 s tok1 is stale, so request 3 fetches tok2. With expires_in 120 its reuse ends at
    // 120 − 60 = 60 s, so at 4060 s request 4 is made.
    now = start.addSecs(4000);
    google.tokens(R"({"access_token": "tok2", "expires_in": 120})");
    profile();
    EXPECT_EQ(lastBearer(), "Bearer tok2");
    now = start.addSecs(4000 + 60);
    profile();
    EXPECT_EQ(tokenRequests(), 4) << "a 120 s token is kept for 60 s";
}

// The message comes only from an error object's "message". A string "error", a non-JSON body and
// even a 201 all give an http error with empty text. A 200 whose emailAddress is not a string
// falls back to "Gmail".
TEST_F(GmailApiTest, ErrorsCarryTheStatusAndGooglesMessage) {
    connect();
    const struct {
        int status;
        QByteArray body;
        GmailError error;
    } cases[] = {
        {403, R"({"error": {"code": 403, "message": "Insufficient Permission"}})",
            GmailError::http(403, QStringLiteral("Insufficient Permission"))},
        {500, R"({"error": "backend"})", GmailError::http(500, QString())},
        {404, "Not Found", GmailError::http(404, QString())},
        {201, R"({"emailAddress": "x@y"})", GmailError::http(201, QString())},
    };
    for (const auto& c : cases) {
        google.gmail(QStringLiteral("profile"), c.body, c.status);
        EXPECT_EQ(profile().value, std::unexpected(c.error)) << c.body.toStdString();
    }
    google.gmail(QStringLiteral("profile"), R"({"emailAddress": 7})");
    EXPECT_EQ(profile().value, QStringLiteral("Gmail"));
}

// The server answers 302 to a second local server. The profile call fails, and the other server
// receives no request within 300 ms, so the bearer token never leaves.
TEST_F(GmailApiTest, RedirectToAnotherOriginIsNotFollowed) {
    connect();
    LocalHttpServer elsewhere;
    LocalHttpServer::Response moved{302, {}, {}};
    moved.headers.append({"Location", elsewhere.url().toEncoded() + "/profile"});
    google.server.route("GET", QStringLiteral("/gmail/v1/users/me/profile"), moved);
    EXPECT_FALSE(profile().value);
    EXPECT_FALSE(elsewhere.waitForRequests(1, 300)) << "the bearer token stays with Gmail";
}

class GmailSearchTest : public GmailApiTest {
protected:
    // max is passed on as maxResults and defaults to 25 here.
    GmailResult<QList<GmailMessage>> search(const QString& query, int max = 25) {
        return QCoro::waitFor(GmailAPI::search(query, max));
    }
    // mid(19) strips "/gmail/v1/users/me/", which is 19 characters. The decoded query is appended
    // after "?".
    QStringList gmailPaths() const {
        QStringList paths;
        for (const auto& request : google.server.requests())
            if (request.path.startsWith(QStringLiteral("/gmail/")))
                paths.append(request.path.mid(19) + u'?' + request.query.query(QUrl::FullyDecoded));
        return paths;
    }
};

// The English interface gives the "(no subject)" fallback. Hits without a string id are dropped,
// and the others keep the list's order. Header names match regardless of case, and the first one
// found wins.
TEST_F(GmailSearchTest, QueryReachesGmailAsTypedAndHitsKeepTheirOrder) {
    const InterfaceLanguage english("en");
    connect();
    google.gmail(QStringLiteral("messages"),
        R"({"messages": [{"id": "m2"}, {"id": 5}, {"threadId": "t"}, {"id": "m1"}]})");
    google.gmail(QStringLiteral("messages/m2"), R"({"snippet": "Cześć <b>Ala</b> &amp;",
        "payload": {"headers": [{"name": "SUBJECT", "value": "Oferta"},
            {"name": "from", "value": "Ola <ola@example.com>"},
            {"name": "Date", "value": "Wed, 1 May 2024 11:30:00 +0200"},
            {"name": "subject", "value": "second"}]}})");
    google.gmail(QStringLiteral("messages/m1"),
        R"({"payload": {"headers": [{"name": "Subject", "value": ""}, {"name": "From"}]}})");

    // The query mixes characters that URLs treat specially, to check that the typed text arrives
    // unchanged.
    const auto typed = QStringLiteral("from:ola@example.com has:attachment a&b+c=d #1 ?/");
    const auto result = search(typed, 10);
    ASSERT_TRUE(result.value) << result.value.error().description().toStdString();
    const QList<GmailMessage> expected = {
        {"m2", "Oferta", "Ola <ola@example.com>", "Wed, 1 May 2024 11:30:00 +0200",
            "Cześć <b>Ala</b> &amp;"},
        {"m1", "(no subject)", "", "", ""},
    };
    EXPECT_EQ(*result.value, expected);

    const auto list = google.server.requests(QStringLiteral("/gmail/v1/users/me/messages"));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), typed);
    EXPECT_EQ(list[0].query.queryItemValue(QStringLiteral("maxResults")), QStringLiteral("10"));
    // Spaces, &, +, = and # are percent-encoded, while ':', '?' and '/' stay as they are.
    EXPECT_EQ(list[0].query.queryItemValue(QStringLiteral("q"), QUrl::FullyEncoded),
        QStringLiteral("from:ola@example.com%20has:attachment%20a%26b%2Bc%3Dd%20%231%20?/"));
    // One metadata request is made per hit, asking for the Subject, From and Date headers only.
    const auto metadata = QStringLiteral(
        "?format=metadata&metadataHeaders=Subject&metadataHeaders=From&metadataHeaders=Date");
    EXPECT_EQ(
        gmailPaths().mid(1), (QStringList{"messages/m2" + metadata, "messages/m1" + metadata}));
}

// A list reply without "messages" gives an empty result after one request. A 404 on one hit fails
// the whole search with that status and message.
TEST_F(GmailSearchTest, NoHitsIsOneRequestAndAFailedHitFailsTheSearch) {
    connect();
    google.gmail(QStringLiteral("messages"), R"({"resultSizeEstimate": 0})");
    EXPECT_EQ(search(QStringLiteral("newer_than:2d")).value, QList<GmailMessage>());
    EXPECT_EQ(gmailPaths().size(), 1);

    google.gmail(QStringLiteral("messages"), R"({"messages": [{"id": "m1"}, {"id": "gone"}]})");
    google.gmail(QStringLiteral("messages/m1"), R"({"snippet": "s"})");
    google.gmail(QStringLiteral("messages/gone"), R"({"error": {"message": "Not Found"}})", 404);
    EXPECT_EQ(search(QString()).value,
        std::unexpected(GmailError::http(404, QStringLiteral("Not Found"))));
}

// The raw field is decoded to bytes, and a reply without it gives empty bytes.
TEST_F(GmailSearchTest, RawMessageIsDecodedAndItsIdStaysOnePathSegment) {
    connect();
    google.gmail(QStringLiteral("messages/m1"), R"({"raw": "U3ViamVjdDogSGkNCg0KQm9keQ"})");
    EXPECT_EQ(QCoro::waitFor(GmailAPI::raw(QStringLiteral("m1"))).value,
        QByteArray("Subject: Hi\r\n\r\nBody"));
    EXPECT_EQ(gmailPaths().last(), QStringLiteral("messages/m1?format=raw"));

    google.gmail(QStringLiteral("messages/m2"), R"({"id": "m2"})");
    EXPECT_EQ(QCoro::waitFor(GmailAPI::raw(QStringLiteral("m2"))).value, QByteArray());

    // The id is sent as one path segment. The server sees the dots and "?x=" inside the path, not
    // as a parent step or a query.
    QCoro::waitFor(GmailAPI::raw(QStringLiteral("../profile?x=")));
    EXPECT_EQ(google.server.requests().last().path,
        QStringLiteral("/gmail/v1/users/me/messages/../profile?x="));
}

} // namespace
