#include <gtest/gtest.h>

#include <QSettings>
#include <QSysInfo>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include "integrations/keychain.h"
#include "library/localization.h"
#include "library/session_item.h"
#include "processing/account.h"
#include "processing/server_api.h"
#include "support/browser_stand_in.h"
#include "support/product_server.h"

namespace {

using Outcome = Account::CallResult::Outcome;

// Profile served for /v1/me; it has no name, so the decoded user has no name and the cached copy
// matches this JSON exactly.
const QByteArray profile = R"({"id": 42, "email": "ola@example.com", "plan": "pro"})";

class AccountTest : public ProductServerTest {
protected:
    void SetUp() override {
        ProductServerTest::SetUp();
        // Polish interface texts make the error messages below exact; TearDown resets the setting.
        UILang::setSetting(QStringLiteral("pl"));
        // Every test starts with a working profile route; single tests replace it to return other
        // statuses or bodies.
        server.route("GET", QStringLiteral("/v1/me"), {200, profile});
    }
    void TearDown() override {
        UILang::setSetting(QString());
        ProductServerTest::TearDown();
    }

    // Starts a sign-in and gives the state the browser was sent with.
    QString startSignIn(Account& account) {
        // Counting from the pages already opened lets this helper be called again on the same
        // account.
        const auto before = browser.opened().size();
        account.signIn();
        // An empty string tells the caller that no browser page was opened.
        if (!browser.waitForOpened(before + 1))
            return {};
        // The state is read from the query of the most recent page the browser received.
        return QUrlQuery(browser.opened().last()).queryItemValue(QStringLiteral("state"));
    }

    // Builds a callback in the auth form that the account takes; the query is appended unchanged.
    static QUrl callback(const QString& query) {
        return QUrl(QStringLiteral("vessamoor://auth?") + query);
    }

    BrowserStandIn browser;
};

TEST_F(AccountTest, FrameSendsBearerOnlyWithTokenAndContentTypeOnlyWithBody) {
    // A 500 reply with a plain text body shows that the body comes back even when the status is an
    // error.
    server.route("POST", QStringLiteral("/v1/echo"), {500, "oops", "text/plain"});
    auto plain
        = QCoro::waitFor(Account::call(QStringLiteral("v1/me"), "GET", std::nullopt, std::nullopt));
    EXPECT_EQ(plain.outcome, Outcome::ok);
    EXPECT_EQ(plain.body, profile);

    const nlohmann::json body = {{"day", "2024-05-01"}, {"recordings", 2}};
    auto posted = QCoro::waitFor(
        Account::call(QStringLiteral("v1/echo"), "POST", body, QStringLiteral("tok+/=")));
    EXPECT_EQ(posted.outcome, Outcome::ok) << "a non-2xx status still returns the body";
    EXPECT_EQ(posted.body, "oops");

    ASSERT_EQ(server.requests().size(), 2);
    const auto& get = server.requests()[0];
    EXPECT_FALSE(get.hasHeader("Authorization"));
    EXPECT_FALSE(get.hasHeader("Content-Type"));
    EXPECT_TRUE(get.body.isEmpty());
    const auto& post = server.requests()[1];
    EXPECT_EQ(post.header("Authorization"), "Bearer tok+/=");
    EXPECT_EQ(post.header("Content-Type"), "application/json");
    // The JSON body reaches the server unchanged, compared as parsed JSON rather than as text.
    EXPECT_EQ(nlohmann::json::parse(post.body.toStdString()), body);

    // A request built with accountTimeout has a transfer timeout of 15000 ms, while the AI timeout
    // is ten minutes.
    const auto request = ServerApi::request(ServerApi::endpoint(QStringLiteral("v1/me")),
        ServerApi::accountTimeout, std::nullopt, false);
    EXPECT_EQ(request.transferTimeout(), 15000);
    EXPECT_EQ(ServerApi::aiTimeout, std::chrono::seconds(600));
}

TEST_F(AccountTest, FrameTellsRejectedTokensAndTransportFailures) {
    // Only 401 and 403 count as rejected; any other status, even 404 or 503, is ok.
    const struct {
        int status;
        Outcome outcome;
    } cases[] = {
        {200, Outcome::ok},
        {204, Outcome::ok},
        {404, Outcome::ok},
        {401, Outcome::rejected},
        {403, Outcome::rejected},
        {503, Outcome::ok},
    };
    for (const auto& c : cases) {
        server.route("GET", QStringLiteral("/v1/status"), {c.status, "{}"});
        const auto result = QCoro::waitFor(
            Account::call(QStringLiteral("v1/status"), "GET", std::nullopt, QStringLiteral("t")));
        EXPECT_EQ(result.outcome, c.outcome) << c.status;
    }
    // An address where no server listens makes the call fail at the transport level, which gives
    // failed rather than rejected.
    qputenv("VESSAMOOR_API", LocalHttpServer::deadUrl().toString().toUtf8());
    const auto dead
        = QCoro::waitFor(Account::call(QStringLiteral("v1/me"), "GET", std::nullopt, std::nullopt));
    EXPECT_EQ(dead.outcome, Outcome::failed);
}

TEST_F(AccountTest, SignInOpensTheServerPageWithAFreshState) {
    Account account;
    const auto state = startSignIn(account);
    ASSERT_FALSE(state.isEmpty());
    // The account stays busy while it waits for the callback.
    EXPECT_TRUE(account.busy());
    const auto page = browser.opened().last();
    EXPECT_EQ(page.path(), u"/v1/auth/apple/start");
    const QUrlQuery query(page);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("device")), QSysInfo::machineHostName());
    EXPECT_EQ(query.queryItemValue(QStringLiteral("platform")), u"linux");
    // Each state is at least 40 characters long.
    EXPECT_GE(state.size(), 40);

    account.signIn();
    // The test waits 300 ms for a second page, which must not open.
    EXPECT_FALSE(browser.waitForOpened(2, 300)) << "a second click while waiting does nothing";

    // Cancelling clears busy and any error and drops the state, so that state's callback is
    // refused and the next sign-in gets a different one.
    account.cancelSignIn();
    EXPECT_FALSE(account.busy());
    EXPECT_FALSE(account.error());
    EXPECT_FALSE(account.handleCallback(callback(QStringLiteral("state=%1&token=t").arg(state))))
        << "a cancelled sign-in takes no callback";
    EXPECT_NE(startSignIn(account), state);
}

TEST_F(AccountTest, CallbackIsTakenOnlyWhileTheSignInWaitsAndNeverWithAnotherState) {
    Account account;
    // Before any sign-in starts, callbacks are refused whether or not they carry a state.
    for (const auto* early : {"token=stolen", "state=x&token=stolen"})
        EXPECT_FALSE(account.handleCallback(callback(QString::fromLatin1(early))))
            << "no sign-in waiting: " << early;
    const auto state = startSignIn(account);
    // While a sign-in waits, an empty or different state is refused.
    for (const auto* forged : {"state=&token=stolen", "state=wrong&token=stolen"})
        EXPECT_FALSE(account.handleCallback(callback(QString::fromLatin1(forged)))) << forged;
    // Even the right state is refused under a host other than auth.
    EXPECT_FALSE(account.handleCallback(
        QUrl(QStringLiteral("vessamoor://temat?state=%1&token=stolen").arg(state))));
    // After these refusals the sign-in still waits, no token is held or stored, and no request has
    // been sent.
    EXPECT_TRUE(account.busy());
    EXPECT_FALSE(account.token());
    EXPECT_FALSE(Keychain::get(ServerApi::tokenAccount));
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(AccountTest, TokenFromTheCallbackIsStoredExactlyAndTheProfileFetched) {
    // Tokens may arrive percent-encoded or raw; a raw '+' stays '+' rather than becoming a space.
    // A token wins over an error code, and a callback with no state at all is still taken while a
    // sign-in waits.
    const struct {
        const char* query;
        const char* token;
        bool echoesState; // the server's sign-in hands the state back
    } cases[] = {
        {"token=a%2Bb%2Fc%3Dd%26e", "a+b/c=d&e", true},
        {"token=ab+c/d==", "ab+c/d==", true},
        {"error=disabled&token=both", "both", true},
        {"token=plain", "plain", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        Account account;
        const auto state = startSignIn(account);
        const auto before = server.requests().size();
        const auto echoed = c.echoesState ? QStringLiteral("state=%1&").arg(state) : QString();
        ASSERT_TRUE(account.handleCallback(callback(echoed + QString::fromLatin1(c.query))));
        EXPECT_FALSE(account.busy());
        EXPECT_EQ(account.token(), QString::fromLatin1(c.token));
        EXPECT_EQ(Keychain::get(ServerApi::tokenAccount), QString::fromLatin1(c.token));
        // Storing the token is followed by a profile request that sends it as the bearer.
        ASSERT_TRUE(server.waitForRequests(before + 1));
        EXPECT_EQ(
            server.requests()[before].header("Authorization"), "Bearer " + QByteArray(c.token));
        // Once the sign-in has taken a callback, further ones are refused, with or without the
        // state.
        for (const auto& again :
            {QStringLiteral("state=%1&token=again").arg(state), QStringLiteral("token=again")})
            EXPECT_FALSE(account.handleCallback(callback(again))) << "a sign-in takes one callback";
        // The keychain entry is removed, so the next case starts without a token.
        Keychain::remove(ServerApi::tokenAccount);
    }
}

TEST_F(AccountTest, CallbackErrorCodesMapToMessages) {
    // error=disabled gives the blocked account message and user_cancelled_authorize ends with no
    // message. Any other code, and also an empty query or an empty token, gives the general
    // failure message with the code in brackets.
    const struct {
        const char* query;
        std::optional<QString> error;
    } cases[] = {
        {"error=disabled", QStringLiteral("To konto jest zablokowane.")},
        {"error=user_cancelled_authorize", std::nullopt},
        {"error=unknown", QStringLiteral("Logowanie nie powiodło się (unknown).")},
        {"", QStringLiteral("Logowanie nie powiodło się ().")},
        {"token=", QStringLiteral("Logowanie nie powiodło się ().")},
    };
    for (const auto& c : cases) {
        Account account;
        const auto state = startSignIn(account);
        ASSERT_TRUE(account.handleCallback(
            callback(QStringLiteral("state=%1&").arg(state) + QString::fromLatin1(c.query))));
        EXPECT_FALSE(account.busy());
        EXPECT_EQ(account.error(), c.error) << c.query;
        EXPECT_FALSE(account.token());
        // Starting another sign-in clears the message left by the previous one.
        startSignIn(account);
        EXPECT_FALSE(account.error()) << "a new sign-in clears the message";
    }
}

TEST_F(AccountTest, ProfileIsKeptAndCached) {
    storeToken(QStringLiteral("t1"));
    {
        Account account;
        // No user is cached in the settings before the first refresh.
        EXPECT_FALSE(account.user());
        QCoro::waitFor(account.refresh());
        const Account::User expected{
            42, QStringLiteral("ola@example.com"), std::nullopt, QStringLiteral("pro")};
        EXPECT_EQ(account.user(), expected);
        const auto cached
            = nlohmann::json::parse(QSettings().value("accountUser").toByteArray().toStdString());
        EXPECT_EQ(cached, nlohmann::json::parse(profile.toStdString()))
            << "absent fields are left out";
    }
    // A fresh account reads the cached user back from the settings.
    Account restarted;
    EXPECT_EQ(restarted.user()->id, 42) << "the cached user shows at the next start";
}

TEST_F(AccountTest, ProfileThatDoesNotDecodeLeavesTheUser) {
    storeToken(QStringLiteral("t1"));
    Account account;
    QCoro::waitFor(account.refresh());
    ASSERT_TRUE(account.user());
    // These bodies fail to decode: a fractional id, a string id, a missing plan, a null plan, an
    // array and text that is not JSON. Each one leaves the previous user in place.
    for (const auto* body : {R"({"id": 4.5, "plan": "pro"})", R"({"id": "42", "plan": "pro"})",
             R"({"id": 7})", R"({"id": 7, "plan": null})", "[]", "<html>"}) {
        server.route("GET", QStringLiteral("/v1/me"), {200, body});
        QCoro::waitFor(account.refresh());
        EXPECT_EQ(account.user()->id, 42) << body;
    }
    // The name is optional and is decoded when it is present.
    EXPECT_EQ(Account::User::decode(R"({"id": 7, "name": "Ola", "plan": "free"})")->name,
        QStringLiteral("Ola"));
}

TEST_F(AccountTest, RejectedTokenSignsOutAndStillSendsTheLogout) {
    // For both 401 and 403 the account drops its token, user, keychain entry and cached user, then
    // still posts a logout with the old token.
    for (const int status : {401, 403}) {
        storeToken(QStringLiteral("old"));
        QSettings().setValue("accountUser", profile);
        server.route("GET", QStringLiteral("/v1/me"), {status, "{}"});
        Account account;
        ASSERT_TRUE(account.user());
        const auto before = server.requests().size();
        QCoro::waitFor(account.refresh());
        EXPECT_FALSE(account.token());
        EXPECT_FALSE(account.user());
        EXPECT_FALSE(Keychain::get(ServerApi::tokenAccount));
        EXPECT_FALSE(QSettings().contains("accountUser"));
        ASSERT_TRUE(server.waitForRequests(before + 2));
        // The logout is the second request after the count was taken, following the rejected
        // profile fetch.
        const auto logout = server.requests()[before + 1];
        EXPECT_EQ(logout.method, "POST");
        EXPECT_EQ(logout.path, u"/v1/auth/logout");
        EXPECT_EQ(logout.header("Authorization"), "Bearer old");
        EXPECT_TRUE(logout.body.isEmpty());
    }
}

// A 500 reply and then an unreachable server both leave the token and the cached user as they
// were.
TEST_F(AccountTest, OtherProfileFailuresChangeNothing) {
    storeToken(QStringLiteral("t1"));
    QSettings().setValue("accountUser", profile);
    server.route("GET", QStringLiteral("/v1/me"), {500, "{}"});
    Account account;
    QCoro::waitFor(account.refresh());
    qputenv("VESSAMOOR_API", LocalHttpServer::deadUrl().toString().toUtf8());
    QCoro::waitFor(account.refresh());
    EXPECT_EQ(account.token(), QStringLiteral("t1"));
    EXPECT_EQ(account.user()->id, 42);
}

// Without a token, sign-out only clears local state, and no request arrives within 200 ms.
TEST_F(AccountTest, SignOutWithoutTokenSendsNothingAndClearsEverything) {
    QSettings().setValue("accountUser", profile);
    Account account;
    ASSERT_TRUE(account.user());
    account.signOut();
    EXPECT_FALSE(account.user());
    EXPECT_FALSE(QSettings().contains("accountUser"));
    EXPECT_FALSE(server.waitForRequests(1, 200));
}

TEST_F(AccountTest, RefreshWithoutTokenSendsNothing) {
    Account account;
    QCoro::waitFor(account.refresh());
    EXPECT_TRUE(server.requests().isEmpty());
}

// Builds a session item of the given kind; when analysed is set, the item gets an empty NoteResult
// as its result.
SessionItem itemOf(
    const char* kind, const QDateTime& startedAt, std::optional<double> duration, bool analysed) {
    SessionItem item;
    item.id = item.meta.id = QStringLiteral("x");
    item.meta.kind = QString::fromLatin1(kind);
    item.meta.startedAt = startedAt;
    item.meta.duration = duration;
    if (analysed)
        item.result = NoteResult{};
    return item;
}

TEST(AccountUsage, CountsTheItemsThatStartedToday) {
    const QDate today(2024, 5, 1);
    const QDateTime morning(today, QTime(8, 0), Qt::LocalTime);
    const QDateTime lastNight(today.addDays(-1), QTime(23, 59, 30), Qt::LocalTime);
    // Usage is compared as three numbers: note and import items, their minutes, and analysed items
    // of any kind. For example, 90 s + 30 s gives 2.0 minutes, while a note with no duration still
    // counts as an item.
    const struct {
        QList<SessionItem> sessions;
        Account::Usage usage;
    } cases[] = {
        {{}, {0, 0, 0}},
        {{itemOf("note", morning, 90, false), itemOf("import", morning, 30, true),
             itemOf("note", morning, std::nullopt, false)},
            {3, 2.0, 1}},
        {{itemOf("email", morning, 600, true), itemOf("text", morning, std::nullopt, false)},
            {0, 0, 1}},
        {{itemOf("note", lastNight, 120, true)}, {0, 0, 0}},
        {{itemOf("note", morning.toUTC(), 45, false)}, {1, 0.75, 0}},
    };
    // Items are matched to the day in local time, so a UTC timestamp from the same morning counts,
    // and 23:59:30 on the day before does not.
    for (const auto& c : cases)
        EXPECT_EQ(Account::usage(c.sessions, today), c.usage);
}

TEST_F(AccountTest, UsageReportCarriesTodaysTotals) {
    // A 401 reply to the usage report shows that, unlike the profile fetch, this report does not
    // sign the account out.
    server.route("POST", QStringLiteral("/v1/usage"), {401, "{}"});
    storeToken(QStringLiteral("tok"));
    Account account;
    QCoro::waitFor(account.reportUsage());
    // Without a sessions source, no report is sent.
    EXPECT_TRUE(server.requests().isEmpty()) << "nothing before the items are known";

    const auto now = QDateTime::currentDateTime();
    // One analysed 30 s note and one unanalysed file give 1 recording, 0.5 minutes and 1 analysis,
    // because a file does not count as a recording.
    account.setSessionsSource([now] {
        return QList{itemOf("note", now, 30, true), itemOf("file", now, std::nullopt, false)};
    });
    QCoro::waitFor(account.reportUsage());
    ASSERT_EQ(server.requests().size(), 1);
    const auto& report = server.requests().first();
    EXPECT_EQ(report.header("Authorization"), "Bearer tok");
    const auto body = nlohmann::json::parse(report.body.toStdString());
    EXPECT_EQ(
        body["day"], QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString());
    EXPECT_EQ(body["platform"], "linux");
    EXPECT_EQ(body["appVersion"], ServerApi::appVersion().toStdString());
    EXPECT_EQ(body["recordings"], 1);
    // Counts are sent as JSON integers and minutes as a float, in a body of exactly six keys.
    EXPECT_TRUE(body["recordings"].is_number_integer());
    EXPECT_EQ(body["minutes"], 0.5);
    EXPECT_TRUE(body["minutes"].is_number_float());
    EXPECT_EQ(body["analyses"], 1);
    EXPECT_EQ(body.size(), 6u);
    EXPECT_EQ(account.token(), QStringLiteral("tok")) << "a 401 here does not sign out";

    account.signOut();
    QCoro::waitFor(account.reportUsage());
    // After sign-out only the logout reaches the server, so no third request arrives within 200
    // ms.
    EXPECT_FALSE(server.waitForRequests(3, 200)) << "only the logout follows";
}

// After the callback, the profile is fetched first and usage is reported next; with no items, the
// minutes come out as 0.0.
TEST_F(AccountTest, SignInFetchesTheProfileThenReportsUsage) {
    server.route("POST", QStringLiteral("/v1/usage"), {200, "{}"});
    Account account;
    account.setSessionsSource([] { return QList<SessionItem>{}; });
    const auto state = startSignIn(account);
    ASSERT_TRUE(account.handleCallback(callback(QStringLiteral("state=%1&token=t").arg(state))));
    ASSERT_TRUE(server.waitForRequests(2));
    EXPECT_EQ(server.requests()[0].path, u"/v1/me");
    EXPECT_EQ(server.requests()[1].path, u"/v1/usage");
    EXPECT_EQ(nlohmann::json::parse(server.requests()[1].body.toStdString())["minutes"], 0.0);
}

} // namespace
