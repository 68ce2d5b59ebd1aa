#include "phonelink/local_subnets.h"

const QList<PeerFilter::Subnet>& LocalSubnets::current() {
    const auto now = Clock::now();
    const bool changed = m_changes.happened(); // asked every time, so that news never piles up
    const bool stale
        = !m_readAt || (m_changes.isWatching() ? changed : now - *m_readAt >= kRereadWithoutNews);
    if (stale) {
        m_subnets = PeerFilter::attachedSubnets();
        m_readAt = now;
    }
    return m_subnets;
}
