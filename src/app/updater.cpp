/*
 * Fetches the feed address from the settings and reports a release newer than the version built
 * into the app. Checks come from a start-up check and a daily timer, which stay quiet unless an
 * update is found, and from checkForUpdates, which also reports failures and the up-to-date case.
 * m_checking keeps checks from overlapping.
 */
#include "app/updater.h"

#include <QNetworkReply>
#include <QSettings>

#include <QCoro/QCoroNetworkReply>

#include "app/update_feed.h"
#include "library/localization.h"

using namespace std::chrono_literals;

const QString Updater::defaultFeed = QStringLiteral("https://vessamoor.app/appcast.xml");

Updater::Updater(bool startAutomatically, QObject* parent)
    : QObject(parent) {
    if (!startAutomatically)
        return;
    // The timer is set up only for automatic starts; the zero-delay shot defers the first check
    // until the event loop runs.
    m_daily.setInterval(24h);
    connect(&m_daily, &QTimer::timeout, this, [this] { check(false); });
    m_daily.start();
    QTimer::singleShot(0, this, [this] { check(false); });
}

QUrl Updater::feed() const {
    // A missing setting gives the default address; the text is trimmed, and empty text yields an
    // empty URL.
    return QUrl(QSettings().value(feedKey, defaultFeed).toString().trimmed());
}

void Updater::checkForUpdates() {
    check(true);
}

QCoro::Task<> Updater::check(bool userInitiated) {
    const auto address = feed();
    // A check that arrives while another is in flight returns with no signal, even one the user
    // asked for.
    if (address.isEmpty() || m_checking)
        co_return;
    if (!UpdateFeed::isAcceptedAddress(address)) {
        if (userInitiated)
            emit checkFailed(
                L(QStringLiteral("Adres kanału aktualizacji musi zaczynać się od https://.")));
        co_return;
    }
    m_checking = true;
    QNetworkRequest request(address);
    request.setTransferTimeout(30'000);
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        m_network.get(request), [](QNetworkReply* r) { r->deleteLater(); });
    co_await reply.get();
    // The flag is reset before the result is examined, so no error path leaves it set.
    m_checking = false;
    if (reply->error() != QNetworkReply::NoError) {
        if (userInitiated)
            emit checkFailed(reply->errorString());
        co_return;
    }
    const auto newest = UpdateFeed::newest(reply->readAll());
    if (newest
        && UpdateFeed::compareVersions(newest->version, QStringLiteral(VESSAMOOR_VERSION)) > 0)
        emit updateFound(newest->version, newest->page);
    else if (userInitiated)
        emit upToDate();
}
