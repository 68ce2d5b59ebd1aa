#pragma once

#include <functional>

#include <QList>
#include <QString>

class PhoneConnection;

// The connections the phone link holds open, oldest first, and the caps on them. Addresses that
// have paired have room of their own, which no other device can take: however many addresses
// hold connections open, a paired phone gets in. The others share the rest, at most a few per
// address and, since a device can speak from many addresses of its own network, at most a part
// of it per network, leaving room for phones elsewhere. When a cap is reached, the oldest idle
// connection (no whole request yet, or already answered) makes way, from the fullest network's
// fullest address within the cap.
class ConnectionSlots {
public:
    static constexpr int kMost = 32;
    static constexpr int kMostPerNetwork = 24;
    static constexpr int kMostPerAddress = 8;
    static constexpr int kMostFromPairedPhones = 16;

    struct Peer {
        QString address;
        QString network;
        bool paired = false;
    };

    // Whether a new connection from the peer may be taken, dropping an idle one if that makes
    // room. False when every connection in the way is busy with a request.
    bool makeRoom(const Peer& peer);
    void add(PhoneConnection* connection, const Peer& peer);
    void remove(PhoneConnection* connection);
    int size() const { return int(m_open.size()); }

private:
    struct Open {
        PhoneConnection* connection;
        Peer peer;
    };
    using Scope = std::function<bool(const Open&)>;
    int countIn(const Scope& scope) const;
    PhoneConnection* oldestIdleOfFullest(const Scope& scope) const;

    QList<Open> m_open;
};
