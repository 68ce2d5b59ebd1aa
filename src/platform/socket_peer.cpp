#include "platform/socket_peer.h"

#include <cerrno>

#include <sys/socket.h>

namespace SocketPeer {

bool hasLeft(qintptr descriptor) {
    if (descriptor < 0)
        return true;
    char byte = 0;
    // Looked at, not taken: whatever is there stays for the socket's owner.
    const auto peeked = ::recv(int(descriptor), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return peeked == 0 || (peeked < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

} // namespace SocketPeer
