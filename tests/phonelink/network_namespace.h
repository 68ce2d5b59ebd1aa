#pragma once

#include <QByteArray>

// A network namespace of the test's own, in which it may give this computer any addresses: only
// loopback is there, and nothing leaves the machine.
namespace NetworkNamespace {

enum class Where { inside, ranTheTestInside, unavailable };

// Inside one already, or runs the current test again inside one (reporting its failure) and
// says so, or tells that the machine allows none (no "unshare -rn" or no "ip").
Where enter();
// Runs "ip -batch" with the commands, one a line.
bool ip(const QByteArray& commands);

} // namespace NetworkNamespace
