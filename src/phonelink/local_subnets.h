#pragma once

#include <chrono>
#include <optional>

#include <QList>

#include "phonelink/peer_filter.h"
#include "platform/address_changes.h"

// The subnets of the computer's interfaces, read again only when its addresses change. Reading
// them costs as much as the computer has addresses, far too much to do again for every
// connection while many devices connect at once.
class LocalSubnets {
public:
    const QList<PeerFilter::Subnet>& current();

    // How often they are read again when the kernel cannot tell of changes.
    static constexpr std::chrono::seconds kRereadWithoutNews{5};

private:
    using Clock = std::chrono::steady_clock;
    AddressChanges m_changes;
    QList<PeerFilter::Subnet> m_subnets;
    std::optional<Clock::time_point> m_readAt;
};
