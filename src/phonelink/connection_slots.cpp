#include "phonelink/connection_slots.h"

#include <algorithm>

#include <QHash>

#include "phonelink/phone_connection.h"

bool ConnectionSlots::makeRoom(const QString& group) {
    PhoneConnection* victim = nullptr;
    if (countIn(group) >= kMostPerGroup)
        victim = oldestIdleIn(group);
    else if (m_open.size() >= kMost)
        victim = oldestIdleInFullestGroup();
    else
        return true;
    if (!victim)
        return false;
    remove(victim);
    victim->drop();
    return true;
}

void ConnectionSlots::add(PhoneConnection* connection, const QString& group) {
    m_open.append({connection, group});
}

void ConnectionSlots::remove(PhoneConnection* connection) {
    m_open.removeIf([connection](const Open& open) { return open.connection == connection; });
}

int ConnectionSlots::countIn(const QString& group) const {
    return int(std::count_if(
        m_open.begin(), m_open.end(), [&group](const Open& open) { return open.group == group; }));
}

PhoneConnection* ConnectionSlots::oldestIdleIn(const QString& group) const {
    for (const auto& open : m_open) {
        if (open.group == group && open.connection->isIdle())
            return open.connection;
    }
    return nullptr;
}

PhoneConnection* ConnectionSlots::oldestIdleInFullestGroup() const {
    QHash<QString, int> counts;
    for (const auto& open : m_open)
        ++counts[open.group];
    const Open* chosen = nullptr;
    for (const auto& open : m_open) {
        if (open.connection->isIdle()
            && (!chosen || counts.value(open.group) > counts.value(chosen->group)))
            chosen = &open;
    }
    return chosen ? chosen->connection : nullptr;
}
