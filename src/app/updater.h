#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroTask>

// Checks the update feed for a newer version and offers its download page; it never downloads
// or runs anything. The feed address is the setting "updateFeedURL"; an empty one turns the
// updater off.
class Updater : public QObject {
    Q_OBJECT
public:
    static constexpr auto feedKey = "updateFeedURL";
    static const QString defaultFeed;

    // When `startAutomatically`, checks quietly now and once a day.
    explicit Updater(bool startAutomatically, QObject* parent = nullptr);

    QUrl feed() const;
    // A check the user asked for: the outcome is reported whatever it is.
    void checkForUpdates();

signals:
    void updateFound(const QString& version, const QUrl& page);
    // Only for a check the user asked for.
    void upToDate();
    void checkFailed(const QString& message);

private:
    QCoro::Task<> check(bool userInitiated);

    QNetworkAccessManager m_network;
    QTimer m_daily;
    bool m_checking = false;
};
