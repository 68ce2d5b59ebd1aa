#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QUrl>

// The update feed: an RSS "appcast" whose items name a version and the page to download it from.
namespace UpdateFeed {

struct Release {
    QString version;
    QUrl page;
    bool operator==(const Release&) const = default;
};

// The release with the highest version whose page is an accepted address; absent when the
// feed lists none or is not readable.
std::optional<Release> newest(const QByteArray& appcast);
// Compares dotted version numbers part by part ("0.10" is above "0.9"); <0, 0 or >0.
int compareVersions(const QString& a, const QString& b);
// https, or plain http to this machine (a local test feed).
bool isAcceptedAddress(const QUrl& url);

} // namespace UpdateFeed
