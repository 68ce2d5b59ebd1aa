#pragma once

#include <optional>

#include <QByteArray>
#include <QJsonObject>

// The phone link's framing: a 4-byte big-endian length, then that many bytes of a JSON object.
namespace PhoneFrame {

inline constexpr int kPrefixSize = 4;
inline constexpr quint32 kLongestRequest = 999'999;

// The length read from a 4-byte prefix.
quint32 length(const QByteArray& prefix);
// Whether a request may announce this many JSON bytes: 1 to 999,999.
bool acceptsRequestLength(quint32 length);
// The request object, or nothing when the text is not JSON or its top level is not an object.
std::optional<QJsonObject> parseRequest(const QByteArray& json);
// A reply as it goes on the wire: prefix and compact JSON.
QByteArray encodeReply(const QJsonObject& reply);

} // namespace PhoneFrame
