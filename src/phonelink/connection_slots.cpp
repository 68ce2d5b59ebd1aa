/*
 * Keeps the open phone connections in one list, in the order they were added, and caps them per
 * address, per network and per pool (paired or not). The caller asks makeRoom before adding a new
 * peer. When a cap is hit, makeRoom drops one idle connection from the full scope, or refuses the
 * peer when none of them is idle. add appends, which keeps the list oldest first; remove drops
 * every entry for that connection.
 */
#include "phonelink/connection_slots.h"

#include <algorithm>
#include <utility>

#include <QHash>

#include "phonelink/phone_connection.h"

bool ConnectionSlots::makeRoom(const Peer& peer) {
    // Paired and unpaired peers fill separate pools, so connections in one pool never count
    // against the other.
    const Scope sameRoom = [&peer](const Open& open) { return open.peer.paired == peer.paired; };
    const Scope sameNetwork
        = [&](const Open& open) { return sameRoom(open) && open.peer.network == peer.network; };
    const Scope sameAddress
        = [&](const Open& open) { return sameRoom(open) && open.peer.address == peer.address; };
    Scope full;
    // The narrowest cap is checked first. The address cap binds paired peers too; the network cap
    // binds only unpaired ones. An unpaired peer whose address holds 8 is limited by its address;
    // if not, 24 on its network limit it; if neither, the limit is 32 in its pool, or 16 for a
    // paired peer.
    if (countIn(sameAddress) >= kMostPerAddress)
        full = sameAddress;
    else if (!peer.paired && countIn(sameNetwork) >= kMostPerNetwork)
        full = sameNetwork;
    else if (countIn(sameRoom) >= (peer.paired ? kMostFromPairedPhones : kMost))
        full = sameRoom;
    else
        return true;
    // The victim comes from the full scope, so dropping it brings that scope back under its cap.
    auto* victim = oldestIdleOfFullest(full);
    if (!victim)
        return false;
    remove(victim);
    victim->drop();
    return true;
}

void ConnectionSlots::add(PhoneConnection* connection, const Peer& peer) {
    m_open.append({connection, peer});
}

void ConnectionSlots::remove(PhoneConnection* connection) {
    m_open.removeIf([connection](const Open& open) { return open.connection == connection; });
}

int ConnectionSlots::countIn(const Scope& scope) const {
    return int(std::count_if(m_open.begin(), m_open.end(), scope));
}

PhoneConnection* ConnectionSlots::oldestIdleOfFullest(const Scope& scope) const {
    QHash<QString, int> perNetwork;
    QHash<QString, int> perAddress;
    for (const auto& open : m_open) {
        if (scope(open)) {
            ++perNetwork[open.peer.network];
            ++perAddress[open.peer.address];
        }
    }
    // Fullness is the pair (network count, address count), compared network first.
    const auto fullness = [&](const Open& open) {
        return std::pair(perNetwork.value(open.peer.network), perAddress.value(open.peer.address));
    };
    const Open* chosen = nullptr;
    for (const auto& open : m_open) {
        // The strict comparison keeps the first of equals, and m_open is oldest first, so ties go
        // to the oldest. If network A holds 3+2 connections and network B holds 4, an idle one
        // from A's address with 3 is chosen.
        if (scope(open) && open.connection->isIdle()
            && (!chosen || fullness(open) > fullness(*chosen)))
            chosen = &open;
    }
    return chosen ? chosen->connection : nullptr;
}
