#pragma once

#include <QtGlobal>

// The far end of a connected socket, as the system knows it before the socket's owner has read
// what arrived.
namespace SocketPeer {

// Whether the peer has closed or reset the connection: its end of the stream, or an error, waits
// to be read. Bytes still waiting, or nothing yet, mean it is there.
bool hasLeft(qintptr descriptor);

} // namespace SocketPeer
