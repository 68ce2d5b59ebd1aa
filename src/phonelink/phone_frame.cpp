/*
 * Reads and writes the link's length-prefixed JSON frames: length decodes a prefix,
 * acceptsRequestLength bounds it before any body is read, parseRequest turns the body into an
 * object, and encodeReply builds the prefix from the compact JSON's size.
 */
#include "phonelink/phone_frame.h"

#include <QJsonDocument>
#include <QtEndian>

namespace PhoneFrame {

quint32 length(const QByteArray& prefix) {
    // Reads four bytes, so the caller must pass at least kPrefixSize of them.
    return qFromBigEndian<quint32>(prefix.constData());
}

bool acceptsRequestLength(quint32 length) {
    // Unsigned wrap-around turns 0 into the largest value, so one comparison refuses both ends.
    return length - 1u < kLongestRequest;
}

std::optional<QJsonObject> parseRequest(const QByteArray& json) {
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

QByteArray encodeReply(const QJsonObject& reply) {
    const auto json = QJsonDocument(reply).toJson(QJsonDocument::Compact);
    QByteArray frame(kPrefixSize, Qt::Uninitialized);
    qToBigEndian<quint32>(static_cast<quint32>(json.size()), frame.data());
    return frame + json;
}

} // namespace PhoneFrame
