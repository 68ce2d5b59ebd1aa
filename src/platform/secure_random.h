#pragma once

#include <QString>

// Text from the system's cryptographically secure random source.
namespace SecureRandom {

// `bytes` random bytes in base64url without padding: usable in URLs, OAuth states and PKCE
// verifiers as they are.
QString urlSafeText(int bytes);

} // namespace SecureRandom
