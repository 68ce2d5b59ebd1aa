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

    // A count that could not be read: higher than any allowance, and kept apart from one spent
    // by wrong codes, in memory and in the file, so that every run can tell why codes are held
    // back until a new code is made.
    static constexpr int kUnreadable = std::numeric_limits<int>::max();

    // From the user's settings; an empty record when there is none. A damaged record never gives
    // a fresh allowance: a count that cannot be read is kUnreadable, and known addresses that
    // cannot be read are known no more.
    struct Loaded;
    static Loaded load();
    // Whether the settings file took it. A count of kUnreadable is written as a text that is no
    // number, which every version reads as a count that could not be read.
    bool save() const;
    bool newPeersUnreadable() const { return wrongFromNewPeers == kUnreadable; }
    // The known addresses whose own counts could not be read, oldest first.
    QStringList knownPeersUnreadable() const;
    // The file it is kept in.
    static QString location();
};

struct PairingRecord::Loaded {
    PairingRecord record;
    // Whether every part of the record could be read, and of those that could not, the lists
    // taken as empty: the addresses that had used the code, and the wrong codes tried.
    bool readable = true;
    bool knownPeersDropped = false;
    bool wrongCodesDropped = false;
};
