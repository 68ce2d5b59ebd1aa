#include "phonelink/pairing_record.h"

#include <QSettings>

namespace {
const QString kWrongFromNewPeersKey = QStringLiteral("phoneLink/wrongCodesFromNewPeers");
const QString kWrongByKnownPeerKey = QStringLiteral("phoneLink/wrongCodesByKnownPeer");
const QString kKnownPeersKey = QStringLiteral("phoneLink/knownPeers");
const QString kWrongCodesKey = QStringLiteral("phoneLink/wrongCodes");
// One count shared by every known address, which no address can be held to.
const QString kSharedKnownCountKey = QStringLiteral("phoneLink/wrongCodesFromKnownPeers");
} // namespace

PairingRecord PairingRecord::load() {
    const QSettings settings;
    PairingRecord record;
    record.wrongFromNewPeers = settings.value(kWrongFromNewPeersKey, 0).toInt();
    const auto byPeer = settings.value(kWrongByKnownPeerKey).toMap();
    for (auto it = byPeer.begin(); it != byPeer.end(); ++it) {
        if (it.value().toInt() > 0)
            record.wrongFromKnownPeers.insert(it.key(), it.value().toInt());
    }
    record.knownPeers = settings.value(kKnownPeersKey).toStringList();
    record.wrongCodes = settings.value(kWrongCodesKey).toStringList();
    return record;
}

void PairingRecord::save() const {
    QSettings settings;
    settings.setValue(kWrongFromNewPeersKey, wrongFromNewPeers);
    QVariantMap byPeer;
    for (auto it = wrongFromKnownPeers.begin(); it != wrongFromKnownPeers.end(); ++it)
        byPeer.insert(it.key(), it.value());
    settings.setValue(kWrongByKnownPeerKey, byPeer);
    settings.setValue(kKnownPeersKey, knownPeers);
    settings.setValue(kWrongCodesKey, wrongCodes);
    settings.remove(kSharedKnownCountKey);
}
