/*
 * Draws one 64-bit value per byte from QRandomGenerator::system(), keeps its low 8 bits, and
 * encodes the result as unpadded base64url. For example, 32 bytes give 43 characters.
 */
#include "platform/secure_random.h"

#include <QByteArray>
#include <QRandomGenerator>

namespace SecureRandom {

QString urlSafeText(int bytes) {
    QByteArray random(bytes, Qt::Uninitialized);
    for (auto& byte : random)
        byte = static_cast<char>(QRandomGenerator::system()->generate64() & 0xff);
    return QString::fromLatin1(
        random.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace SecureRandom
