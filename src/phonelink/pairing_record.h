#pragma once

#include <limits>

#include <QHash>
#include <QStringList>

// What the pairing guard keeps across runs, so that quitting and starting again never gives a
// guesser a fresh allowance nor costs a phone one: how many wrong codes the current code has been
// compared with, from new addresses together and from each known address on its own, which codes
// those were, and the addresses that have used the right code.
struct PairingRecord {
    int wrongFromNewPeers = 0;
    QHash<QString, int> wrongFromKnownPeers; // by address; absent when none
    QStringList knownPeers; // oldest first
    QStringList wrongCodes; // compared with the current code and found wrong

    bool operator==(const PairingRecord&) const = default;

    // A count that could not be read: higher than any allowance.
    static constexpr int kSpent = std::numeric_limits<int>::max();

    // From the user's settings; an empty record when there is none. A damaged record never gives
    // a fresh allowance: a count that cannot be read counts as spent, and known addresses that
    // cannot be read are known no more.
    struct Loaded;
    static Loaded load();
    // Whether the settings file took it.
    bool save() const;
    // The file it is kept in.
    static QString location();
};

struct PairingRecord::Loaded {
    PairingRecord record;
    bool readable = true;
};
