#pragma once

#include <QHostAddress>
#include <QList>
#include <QPair>

// Which peers the phone link serves: the machine itself, link-local addresses and the subnets
// the computer's network interfaces are attached to. Anything else is not a phone on this
// network.
namespace PeerFilter {

using Subnet = QPair<QHostAddress, int>;

// The subnets of the interfaces that are up.
QList<Subnet> attachedSubnets();
bool isServed(const QHostAddress& peer, const QList<Subnet>& subnets);
// An IPv4 peer seen through a dual-stack socket as its IPv4 address; others as they are.
QHostAddress plain(const QHostAddress& peer);
// The network a device can speak from many addresses of, as one text: an IPv4 address's /24, an
// IPv6 address's /64 (with its interface when link-local).
QString network(const QHostAddress& peer);

} // namespace PeerFilter
