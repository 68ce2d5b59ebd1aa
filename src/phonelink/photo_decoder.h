#pragma once

#include <QString>

// Turns a photo from the phone into a PNG no larger than 2000 pixels on its longer side. The
// type is judged from the file's first bytes, never from its name: JPEG and PNG are decoded
// here, scaled while decoding and under a size limit; HEIC goes through "heif-convert" first.
// Blocks; run it off the GUI thread.
namespace PhotoDecoder {

enum class Kind { jpeg, png, heic, unknown };

Kind kindOf(const QString& path);
// Writes the PNG to `target`; false when the photo could not be read or written.
bool convert(const QString& source, const QString& target);

inline constexpr int kLongestSide = 2000;

} // namespace PhotoDecoder
