#include "phonelink/pairing_record.h"

#include <QSettings>

namespace {
const QString kWrongFromNewPeersKey = QStringLiteral("phoneLink/wrongCodesFromNewPeers");
const QString kWrongFromKnownPeersKey = QStringLiteral("phoneLink/wrongCodesFromKnownPeers");
const QString kKnownPeersKey = QStringLiteral("phoneLink/knownPeers");
} // namespace

PairingRecord PairingRecord::load() {
    const QSettings settings;
    return {
        settings.value(kWrongFromNewPeersKey, 0).toInt(),
        settings.value(kWrongFromKnownPeersKey, 0).toInt(),
        settings.value(kKnownPeersKey).toStringList(),
    };
}

void PairingRecord::save() const {
    QSettings settings;
    settings.setValue(kWrongFromNewPeersKey, wrongFromNewPeers);
    settings.setValue(kWrongFromKnownPeersKey, wrongFromKnownPeers);
    settings.setValue(kKnownPeersKey, knownPeers);
}
