#include "phonelink/pairing_record.h"

#include <algorithm>
#include <array>
#include <optional>

#include <QSettings>

#include "library/settings_file.h"

namespace {
// The section of the file that every key below lies in.
constexpr QByteArrayView kSection("phoneLink");
const QString kWrongFromNewPeersKey = QStringLiteral("phoneLink/wrongCodesFromNewPeers");
const QString kWrongByKnownPeerKey = QStringLiteral("phoneLink/wrongCodesByKnownPeer");
const QString kKnownPeersKey = QStringLiteral("phoneLink/knownPeers");
const QString kWrongCodesKey = QStringLiteral("phoneLink/wrongCodes");
// One count shared by every known address, which no address can be held to.
const QString kSharedKnownCountKey = QStringLiteral("phoneLink/wrongCodesFromKnownPeers");
const QString kUnreadableCount = QStringLiteral("unreadable");
const std::array kOtherKeys{
    kWrongByKnownPeerKey, kKnownPeersKey, kWrongCodesKey, kSharedKnownCountKey};

// A stored count: absent is none, anything but a whole number from 0 up is damage. No number
// read passes for one that could not be read.
std::optional<int> count(const QVariant& value) {
    if (!value.isValid())
        return 0;
    bool isNumber = false;
    const auto number = value.toString().toInt(&isNumber);
    return isNumber && number >= 0 ? std::optional(std::min(number, PairingRecord::kUnreadable - 1))
                                   : std::nullopt;
}

QVariant stored(int count) {
    return count == PairingRecord::kUnreadable ? QVariant(kUnreadableCount) : QVariant(count);
}

// A stored list of texts: absent or empty is none; a single text is a list of one.
std::optional<QStringList> texts(const QVariant& value) {
    if (!value.isValid())
        return QStringList();
    if (value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QString)
        return value.toStringList();
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList list;
    for (const auto& item : value.toList()) {
        if (item.typeId() != QMetaType::QString)
            return std::nullopt;
        list.append(item.toString());
    }
    return list;
}

} // namespace

PairingRecord::Loaded PairingRecord::load() {
    const QSettings settings;
    Loaded loaded;
    auto& record = loaded.record;
    // QSettings tells damage only to the first reader in the process, takes most damage for
    // settings never stored, and harmless lines elsewhere for damage, so the record itself is
    // looked at in the file. Its lines may look whole while QSettings reads them into another
    // section: a quote left open or a backslash at a line end before its header joins the lines
    // that follow to an earlier one.
    const auto held = SettingsFile::sectionKeys(settings.fileName(), kSection);
    const auto lost
        = [&](const QString& key) { return held->contains(key) && !settings.contains(key); };
    if (!held || lost(kWrongFromNewPeersKey)
        || std::any_of(kOtherKeys.begin(), kOtherKeys.end(), lost)) {
        loaded.readable = false;
        loaded.knownPeersDropped = true;
        loaded.wrongCodesDropped = true;
        record.wrongFromNewPeers = kUnreadable;
        return loaded;
    }
    // Every version writes this count with the rest of the record, last: a record without it
    // was cut short.
    const bool cutShort = !settings.contains(kWrongFromNewPeersKey)
        && std::any_of(kOtherKeys.begin(), kOtherKeys.end(),
            [&settings](const QString& key) { return settings.contains(key); });
    const auto newPeers = cutShort ? std::nullopt : count(settings.value(kWrongFromNewPeersKey));
    record.wrongFromNewPeers = newPeers.value_or(kUnreadable);
    const auto known = texts(settings.value(kKnownPeersKey));
    record.knownPeers = known.value_or(QStringList());
    const auto byPeer = settings.value(kWrongByKnownPeerKey);
    const bool byPeerReadable = !byPeer.isValid() || byPeer.typeId() == QMetaType::QVariantMap;
    const auto byPeerMap = byPeer.toMap();
    bool countsReadable = byPeerReadable;
    for (const auto& peer : std::as_const(record.knownPeers)) {
        const auto wrong = byPeerReadable ? count(byPeerMap.value(peer)) : std::nullopt;
        countsReadable = countsReadable && wrong.has_value();
        if (wrong.value_or(kUnreadable) > 0)
            record.wrongFromKnownPeers.insert(peer, wrong.value_or(kUnreadable));
    }
    const auto wrongCodes = texts(settings.value(kWrongCodesKey));
    record.wrongCodes = wrongCodes.value_or(QStringList());
    loaded.knownPeersDropped = !known;
    loaded.wrongCodesDropped = !wrongCodes;
    loaded.readable = newPeers && known && countsReadable && wrongCodes;
    return loaded;
}

bool PairingRecord::save() const {
    QSettings settings;
    settings.setValue(kWrongFromNewPeersKey, stored(wrongFromNewPeers));
    QVariantMap byPeer;
    for (auto it = wrongFromKnownPeers.begin(); it != wrongFromKnownPeers.end(); ++it)
        byPeer.insert(it.key(), stored(it.value()));
    settings.setValue(kWrongByKnownPeerKey, byPeer);
    settings.setValue(kKnownPeersKey, knownPeers);
    settings.setValue(kWrongCodesKey, wrongCodes);
    settings.remove(kSharedKnownCountKey);
    settings.sync();
    // A file damaged before is written all the same; only a refused write is a failure.
    return settings.status() != QSettings::AccessError;
}

QStringList PairingRecord::knownPeersUnreadable() const {
    QStringList unreadable;
    for (const auto& peer : knownPeers) {
        if (wrongFromKnownPeers.value(peer) == kUnreadable)
            unreadable.append(peer);
    }
    return unreadable;
}

QString PairingRecord::location() {
    return QSettings().fileName();
}
