#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "library/json_fields.h"
#include "library/localization.h"

// The account on the product server: web sign-in in the system browser with the answer coming
// back as a "vessamoor://auth" link, the bearer token in the Secret Service, the profile, usage
// reports and sign-out. Lives on the GUI thread. The application uses Account::shared().
struct SessionItem;

class Account : public QObject {
    Q_OBJECT
public:
    struct User {
        qint64 id = 0;
        std::optional<QString> email;
        std::optional<QString> name;
        QString plan;

        static constexpr auto fields = std::tuple{
            Json::field("id", &User::id),
            Json::field("email", &User::email),
            Json::field("name", &User::name),
            Json::field("plan", &User::plan),
        };
        bool operator==(const User&) const = default;

        // Strict: "id" must be a JSON integer and "plan" a string.
        static std::optional<User> decode(const QByteArray& json);
        QByteArray encode() const;
    };

    // The day's counters sent to the server.
    struct Usage {
        int recordings = 0; // items of kind "note" or "import"
        double minutes = 0; // their durations, in minutes
        int analyses = 0; // items of any kind with an analysis result
        bool operator==(const Usage&) const = default;
    };

    // The counters of the items that started on `today` (local time).
    static Usage usage(const QList<SessionItem>& sessions, const QDate& today);

    // The outcome of one request through the frame.
    struct CallResult {
        enum class Outcome { ok, rejected, failed };
        Outcome outcome = Outcome::failed;
        QByteArray body; // the reply body when ok, whatever its status
    };

    // Reads the stored token and the cached user. Tests make their own; the app uses shared().
    Account();

    static Account& shared();

    // The user as the server last described it (cached across starts).
    const std::optional<User>& user() const { return m_user; }
    // A sign-in is waiting for the browser.
    bool busy() const { return m_busy; }
    // The text of the last sign-in failure, in the interface language as it is when asked.
    std::optional<QString> error() const;
    // The sign-in page the browser could not be given: the sign-in waits while the user opens it
    // by hand.
    const std::optional<QUrl>& addressToOpen() const { return m_addressToOpen; }
    // Present exactly while signed in.
    const std::optional<QString>& token() const { return m_token; }

    // Opens the server's sign-in page in the browser; the answer arrives through
    // handleCallback(). Does nothing while a sign-in is waiting. When no browser can be opened,
    // error() says why and addressToOpen() gives the page, and the sign-in goes on waiting.
    void signIn();
    // Gives up the waiting sign-in (the browser says nothing when it is closed).
    void cancelSignIn();
    // A "vessamoor://auth?…" link. Accepted once, only while a sign-in of this process waits,
    // and, when the link carries a "state", only with that sign-in's; false when ignored.
    bool handleCallback(const QUrl& url);

    // Fetches the profile; signs out when the server rejects the token. Never fails.
    QCoro::Task<> refresh();
    // Sends today's totals, recounted from the loaded items. Does nothing while signed out or
    // before the application state has given its items (setSessionsSource). Never fails.
    QCoro::Task<> reportUsage();
    // refresh(), then reportUsage(): at launch and after a sign-in.
    QCoro::Task<> refreshAndReport();
    // Where the loaded items (not trashed) come from: the application state, once it exists.
    void setSessionsSource(std::function<QList<SessionItem>()> source);

    // Forgets the token and the user at once and tells the server in the background.
    void signOut();

    // The frame of every account request: bearer only with a token, JSON body with its content
    // type only when given, 15 s. 401 and 403 give `rejected`; other statuses give `ok` with the
    // body; a transport failure gives `failed`.
    static QCoro::Task<CallResult> call(QString path, QByteArray method,
        std::optional<nlohmann::json> body, std::optional<QString> token);

    // The sign-in page for a waiting sign-in with that state.
    static QUrl signInUrl(const QString& state);

signals:
    void changed();

private:
    void finish(const QUrl& url);
    void storeUser(const User& user);

    std::optional<User> m_user;
    bool m_busy = false;
    std::optional<Loc> m_error;
    std::optional<QString> m_token;
    std::optional<QString> m_pendingState;
    std::optional<QUrl> m_addressToOpen;
    std::function<QList<SessionItem>()> m_sessions;
};
