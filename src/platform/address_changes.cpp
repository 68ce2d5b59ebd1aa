/*
 * Subscribes a non-blocking netlink route socket to link and IPv4/IPv6 address events; happened()
 * empties its queue and reports whether any message came.
 */
#include "platform/address_changes.h"

#include <cerrno>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

AddressChanges::AddressChanges() {
    m_socket = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (m_socket < 0)
        return;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
    if (::bind(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(m_socket);
        // So isWatching() reports false and the destructor skips the close.
        m_socket = -1;
    }
}

AddressChanges::~AddressChanges() {
    if (m_socket >= 0)
        ::close(m_socket);
}

bool AddressChanges::happened() {
    bool changed = false;
    char message[8192];
    // Drains the non-blocking socket until it is empty: EAGAIN or any other error ends the loop
    // and EINTR retries, so one call clears all queued news.
    while (m_socket >= 0) {
        const auto received = ::recv(m_socket, message, sizeof message, 0);
        // More news than the socket could hold is news all the same.
        if (received > 0 || (received < 0 && errno == ENOBUFS))
            changed = true;
        else if (received == 0 || errno != EINTR)
            break;
    }
    return changed;
}
