/*
 * Reads an RSS appcast and picks its newest release. newest walks the feed for item elements and
 * lets readItem gather each item's version and page. Items with no version, or whose page fails
 * isAcceptedAddress, are skipped. compareVersions ranks the rest numerically, part by part. Any
 * XML error discards the whole result.
 */
#include "app/update_feed.h"

#include <QHostAddress>
#include <QList>
#include <QXmlStreamReader>

namespace {

// For example, " 1.2.x " gives [1, 2, 0], and an empty string gives [0].
QList<int> parts(const QString& version) {
    QList<int> numbers;
    for (const auto& part : version.trimmed().split(u'.'))
        numbers.append(part.toInt()); // a part that is not a number counts as 0
    return numbers;
}

// One <item>: its version from the sparkle elements or the enclosure's attributes, its page
// from <link>.
UpdateFeed::Release readItem(QXmlStreamReader& xml) {
    UpdateFeed::Release release;
    QString buildVersion;
    while (xml.readNextStartElement()) {
        const auto name = xml.qualifiedName();
        if (name == u"sparkle:shortVersionString") {
            release.version = xml.readElementText().trimmed();
        } else if (name == u"sparkle:version") {
            buildVersion = xml.readElementText().trimmed();
        } else if (name == u"link") {
            release.page = QUrl(xml.readElementText().trimmed());
        } else if (name == u"enclosure") {
            const auto attributes = xml.attributes();
            if (release.version.isEmpty())
                release.version
                    = attributes.value(QStringLiteral("sparkle:shortVersionString")).toString();
            if (buildVersion.isEmpty())
                buildVersion = attributes.value(QStringLiteral("sparkle:version")).toString();
            xml.skipCurrentElement();
        } else {
            xml.skipCurrentElement();
        }
    }
    // The short version string is preferred; the build number is used only when it is missing.
    if (release.version.isEmpty())
        release.version = buildVersion;
    return release;
}

} // namespace

namespace UpdateFeed {

// Shorter lists are padded with zeros, so "1.2" equals "1.2.0", and "0.10" against "0.9" compares
// 10 with 9 and gives 1.
int compareVersions(const QString& a, const QString& b) {
    auto left = parts(a);
    auto right = parts(b);
    const auto length = std::max(left.size(), right.size());
    left.resize(length, 0);
    right.resize(length, 0);
    for (qsizetype i = 0; i < length; ++i) {
        if (left[i] != right[i])
            return left[i] < right[i] ? -1 : 1;
    }
    return 0;
}

bool isAcceptedAddress(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == u"https")
        return true;
    // The host must parse as a loopback IP address. A name such as "localhost" does not parse as
    // an address, so it is rejected over http.
    return url.scheme() == u"http" && QHostAddress(url.host()).isLoopback();
}

std::optional<Release> newest(const QByteArray& appcast) {
    QXmlStreamReader xml(appcast);
    std::optional<Release> best;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"item")
            continue;
        const auto release = readItem(xml);
        if (release.version.isEmpty() || !isAcceptedAddress(release.page))
            continue;
        // On equal versions the item listed first is kept.
        if (!best || compareVersions(release.version, best->version) > 0)
            best = release;
    }
    // An error anywhere in the feed discards even a release that was already found.
    if (xml.hasError())
        return std::nullopt;
    return best;
}

} // namespace UpdateFeed
