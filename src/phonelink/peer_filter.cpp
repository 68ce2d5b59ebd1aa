/*
 * Decides which peer addresses count as the local network and reduces an address to the network it
 * comes from. isServed and network both pass the address through plain first, so an IPv4 peer seen
 * through a dual-stack socket as an IPv4-mapped IPv6 address is judged and grouped as IPv4.
 */
#include "phonelink/peer_filter.h"

#include <algorithm>

#include <QNetworkInterface>

namespace PeerFilter {

QList<Subnet> attachedSubnets() {
    QList<Subnet> subnets;
    for (const auto& interface : QNetworkInterface::allInterfaces()) {
        if (!interface.flags().testFlag(QNetworkInterface::IsUp))
            continue;
        for (const auto& entry : interface.addressEntries()) {
            // A negative prefix length means no prefix could be determined, so the entry is
            // skipped rather than added as a subnet of unknown width.
            if (entry.prefixLength() >= 0)
                subnets.append({entry.ip(), entry.prefixLength()});
        }
    }
    return subnets;
}

QHostAddress plain(const QHostAddress& peer) {
    bool isMapped = false;
    const auto ipv4 = peer.toIPv4Address(&isMapped);
    return isMapped ? QHostAddress(ipv4) : peer;
}

QString network(const QHostAddress& peer) {
    const auto address = plain(peer);
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return QHostAddress(address.toIPv4Address() & 0xFFFFFF00u).toString()
            + QStringLiteral("/24");
    auto bytes = address.toIPv6Address();
    // Zeroing bytes 8 to 15 keeps the first 64 bits; the scope id is put back so that link-local
    // prefixes on different interfaces stay apart.
    std::fill(std::begin(bytes.c) + 8, std::end(bytes.c), quint8(0));
    QHostAddress prefix(bytes);
    prefix.setScopeId(address.scopeId());
    return prefix.toString() + QStringLiteral("/64");
}

bool isServed(const QHostAddress& peer, const QList<Subnet>& subnets) {
    const auto address = plain(peer);
    if (address.isNull())
        return false;
    if (address.isLoopback() || address.isLinkLocal())
        return true;
    return std::any_of(subnets.begin(), subnets.end(),
        [&address](const Subnet& subnet) { return address.isInSubnet(subnet); });
}

} // namespace PeerFilter
