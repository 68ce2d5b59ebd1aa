#pragma once

#include <QList>
#include <QString>

class PhoneConnection;

// The connections the phone link holds open, oldest first, and the caps on them: per address
// group and in all. A few devices that hold connections open never keep a phone out: when a cap
// is reached, the oldest idle connection (no whole request yet, or already answered) makes way,
// from the group that holds the most.
class ConnectionSlots {
public:
    static constexpr int kMost = 32;
    static constexpr int kMostPerGroup = 8;

    // Whether a new connection from the group may be taken, dropping an idle one if that makes
    // room. False when every connection in the way is busy with a request.
    bool makeRoom(const QString& group);
    void add(PhoneConnection* connection, const QString& group);
    void remove(PhoneConnection* connection);
    int size() const { return int(m_open.size()); }

private:
    struct Open {
        PhoneConnection* connection;
        QString group;
    };
    int countIn(const QString& group) const;
    PhoneConnection* oldestIdleIn(const QString& group) const;
    PhoneConnection* oldestIdleInFullestGroup() const;

    QList<Open> m_open;
};
