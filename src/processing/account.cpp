/*
 * Handles the account's sign-in state against the server. signIn opens a browser page tagged with
 * a fresh random state, and handleCallback accepts the returning link only while that state is
 * pending. finish then stores the token in the keychain, and refreshAndReport fetches the profile
 * and posts today's usage. The instance's fields (token, pending state, busy flag, error, address
 * to open) and the user cached in QSettings make up the shared state, and the mutating methods end
 * by emitting changed(). All server traffic goes through the static call(), which folds HTTP
 * statuses into three outcomes that refresh and the others act on.
 */
#include "processing/account.h"

#include <QSettings>
#include <QUrlQuery>

#include "integrations/keychain.h"
#include "library/localization.h"
#include "library/session_item.h"
#include "platform/secure_random.h"
#include "platform/web_browser.h"
#include "processing/server_api.h"

namespace {

// QSettings key holding the User's JSON encoding, read back by the constructor and removed by
// signOut.
const QString cachedUserKey = QStringLiteral("accountUser");

// The value of the first query item of that name; absent when there is none.
std::optional<QString> firstItem(const QUrl& url, QStringView name) {
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        if (key == name)
            return value;
    return std::nullopt;
}

// Each message carries no arguments; the `failed` kind breaks out of the switch to the generic
// message below it.
Loc browserProblem(const WebBrowser::Failure& failure) {
    switch (failure.kind) {
    case WebBrowser::Failure::Kind::noOpener:
        return {QStringLiteral("Nie udało się otworzyć przeglądarki: brak programu xdg-open "
                               "(zainstaluj pakiet „xdg-utils”)."),
            {}};
    case WebBrowser::Failure::Kind::noBrowser:
        return {QStringLiteral("Nie udało się otworzyć przeglądarki: w systemie nie ustawiono "
                               "przeglądarki internetowej."),
            {}};
    case WebBrowser::Failure::Kind::failed:
        break;
    }
    return {QStringLiteral("Nie udało się otworzyć przeglądarki."), {}};
}

// Sent from signOut(), which does not wait for it.
QCoro::Task<> sendLogout(QString token) {
    // The token is taken by value, so the coroutine keeps its copy after signOut resets m_token;
    // the call's outcome is ignored.
    co_await Account::call(QStringLiteral("v1/auth/logout"), "POST", std::nullopt, token);
}

} // namespace

std::optional<Account::User> Account::User::decode(const QByteArray& json) {
    return Json::decode<User, nlohmann::json>(json);
}

QByteArray Account::User::encode() const {
    return Json::encode<nlohmann::json>(*this);
}

// A missing cache key leaves m_user unset, and a cached value that no longer decodes leaves it
// empty as well.
Account::Account()
    : m_token(ServerApi::storedToken()) {
    const auto cached = QSettings().value(cachedUserKey);
    if (cached.isValid())
        m_user = User::decode(cached.toByteArray());
}

// Created on first use and never deleted.
Account& Account::shared() {
    static auto* account = new Account;
    return *account;
}

std::optional<QString> Account::error() const {
    // Kept as its key: a change of the interface language meanwhile shows it in the new one.
    return m_error ? std::optional(L(*m_error)) : std::nullopt;
}

// The state goes into the query so that handleCallback can compare whatever state the callback
// echoes against m_pendingState.
QUrl Account::signInUrl(const QString& state) {
    auto url = ServerApi::endpoint(QStringLiteral("v1/auth/apple/start"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("device"), ServerApi::deviceName());
    query.addQueryItem(QStringLiteral("platform"), QString::fromLatin1(ServerApi::platform));
    query.addQueryItem(QStringLiteral("state"), state);
    url.setQuery(query);
    return url;
}

void Account::signIn() {
    if (m_busy)
        return;
    m_error.reset();
    m_busy = true;
    // A fresh state per attempt ties both the callback and the browser-failure lambda to this
    // attempt; the lambda captures its own copy to compare.
    const auto state = SecureRandom::urlSafeText(32);
    m_pendingState = state;
    // Emitted before the browser is asked, so observers see busy() and the cleared error first.
    emit changed();
    const auto page = signInUrl(state);
    WebBrowser::open(page, this, [this, state, page](const WebBrowser::Failure& failure) {
        // Only while this attempt still waits: not after a cancel, a callback or a new attempt.
        if (m_pendingState != state)
            return;
        // m_busy stays true here: the sign-in keeps waiting for a callback from the page the user
        // opens by hand through addressToOpen().
        m_error = browserProblem(failure);
        m_addressToOpen = page;
        emit changed();
    });
}

void Account::cancelSignIn() {
    if (!m_busy)
        return;
    m_busy = false;
    // Without a pending state, both a later callback link and a late browser-failure lambda are
    // ignored.
    m_pendingState.reset();
    m_addressToOpen.reset();
    m_error.reset();
    emit changed();
}

bool Account::handleCallback(const QUrl& url) {
    // Without a pending state every link is refused. For example, with "abc" pending, a link
    // carrying "state=xyz" gives false, while a link without any state is accepted.
    if (url.scheme() != u"vessamoor" || url.host() != u"auth" || !m_pendingState)
        return false;
    // The server's sign-in need not echo the state; when it does, it must be this sign-in's.
    if (const auto state = firstItem(url, u"state"); state && state != m_pendingState)
        return false;
    // Reset before finish, so the same link arriving again is refused.
    m_pendingState.reset();
    finish(url);
    return true;
}

void Account::finish(const QUrl& url) {
    m_busy = false;
    m_addressToOpen.reset();
    m_error.reset();
    // An empty token counts as none and falls through to the error-code path below.
    if (const auto token = firstItem(url, u"token"); token && !token->isEmpty()) {
        // When the keychain refuses the token, m_token is left as it was and only the error is
        // shown.
        if (!Keychain::set(*token, ServerApi::tokenAccount)) {
            m_error = Loc{
                QStringLiteral("Nie udało się zapisać tokenu logowania w pęku kluczy systemu."),
                {}};
            emit changed();
            return;
        }
        m_token = *token;
        emit changed();
        // The returned task is not awaited here.
        refreshAndReport();
        return;
    }
    // An absent code becomes empty and gets the generic message. "disabled" gets its own message,
    // and "user_cancelled_authorize" sets no error at all. Any other code is put in the
    // parentheses, so "error=timeout" shows "(timeout)".
    const auto code = firstItem(url, u"error").value_or(QString());
    if (code == u"disabled")
        m_error = Loc{QStringLiteral("To konto jest zablokowane."), {}};
    else if (code != u"user_cancelled_authorize")
        m_error = Loc{QStringLiteral("Logowanie nie powiodło się ({})."), {code}};
    emit changed();
}

QCoro::Task<> Account::refresh() {
    // The token is copied before the await, so the comparison after it can tell whether a sign-out
    // or another sign-in happened meanwhile.
    const auto sent = m_token;
    if (!sent)
        co_return;
    const auto result = co_await call(QStringLiteral("v1/me"), "GET", std::nullopt, sent);
    // A sign-out or a new sign-in meanwhile makes this answer stale.
    if (m_token != sent)
        co_return;
    // A rejected token signs out, which also sends the logout. A transport failure, or an ok body
    // that does not decode, keeps the cached user.
    if (result.outcome == CallResult::Outcome::rejected) {
        signOut();
        co_return;
    }
    if (result.outcome != CallResult::Outcome::ok)
        co_return;
    if (const auto user = User::decode(result.body))
        storeUser(*user);
}

QCoro::Task<> Account::refreshAndReport() {
    co_await refresh();
    co_await reportUsage();
}

// Only items whose local start date is `today` count. Recordings add their duration, with a
// missing one as 0, and any item with a result counts as an analysis. For example, two recordings
// of 90 s and 30 s today, one of them analysed, give recordings 2, minutes 2.0 and analyses 1.
Account::Usage Account::usage(const QList<SessionItem>& sessions, const QDate& today) {
    Usage usage;
    double seconds = 0;
    for (const auto& item : sessions) {
        if (item.meta.startedAt.toLocalTime().date() != today)
            continue;
        if (item.meta.isRecording()) {
            ++usage.recordings;
            seconds += item.meta.duration.value_or(0);
        }
        if (item.result)
            ++usage.analyses;
    }
    usage.minutes = seconds / 60;
    return usage;
}

void Account::setSessionsSource(std::function<QList<SessionItem>()> source) {
    m_sessions = std::move(source);
}

// The counts are recomputed from the whole list on each call, so repeated reports send the day's
// totals, not increments; the reply is ignored.
QCoro::Task<> Account::reportUsage() {
    if (!m_token || !m_sessions)
        co_return;
    const auto today = QDate::currentDate();
    const auto counts = usage(m_sessions(), today);
    const nlohmann::json body = {
        {"day", today.toString(QStringLiteral("yyyy-MM-dd")).toStdString()},
        {"platform", ServerApi::platform},
        {"appVersion", ServerApi::appVersion().toStdString()},
        {"recordings", counts.recordings},
        {"minutes", counts.minutes},
        {"analyses", counts.analyses},
    };
    co_await call(QStringLiteral("v1/usage"), "POST", body, m_token);
}

void Account::storeUser(const User& user) {
    m_user = user;
    // Cached so the next start's constructor shows the user before the server answers.
    QSettings().setValue(cachedUserKey, user.encode());
    emit changed();
}

// The logout is sent with the old token before it is reset. The local token, user, keychain entry
// and cache are cleared whatever the server answers.
void Account::signOut() {
    if (m_token)
        sendLogout(*m_token);
    m_token.reset();
    m_user.reset();
    Keychain::remove(ServerApi::tokenAccount);
    QSettings().remove(cachedUserKey);
    emit changed();
}

QCoro::Task<Account::CallResult> Account::call(QString path, QByteArray method,
    std::optional<nlohmann::json> body, std::optional<QString> token) {
    auto request = ServerApi::request(
        ServerApi::endpoint(path), ServerApi::accountTimeout, token, body.has_value());
    std::optional<QByteArray> bytes;
    if (body)
        bytes = ServerApi::encode(*body);
    const auto reply = co_await ServerApi::send(request, method, bytes);
    // Status 0 is taken as a transport failure. Every status other than 401 and 403, including
    // 500, comes back as ok with its body, so callers decode it themselves; an HTML error page
    // simply fails User::decode in refresh.
    if (reply.status == 0)
        co_return CallResult{CallResult::Outcome::failed, {}};
    if (reply.status == 401 || reply.status == 403)
        co_return CallResult{CallResult::Outcome::rejected, {}};
    co_return CallResult{CallResult::Outcome::ok, reply.body};
}
