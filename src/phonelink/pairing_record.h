#pragma once

#include <QStringList>

// What the pairing guard keeps across runs, so that quitting and starting again never gives a
// guesser a fresh allowance: how many wrong codes the current code has been compared with, and
// the addresses that have used the right code.
struct PairingRecord {
    int wrongFromNewPeers = 0;
    int wrongFromKnownPeers = 0;
    QStringList knownPeers; // oldest first

    bool operator==(const PairingRecord&) const = default;

    // From the user's settings; an empty record when there is none.
    static PairingRecord load();
    void save() const;
};
