#pragma once

#include <optional>

#include <QString>

// User-perceived characters (grapheme clusters): "é" written as e plus an accent, an emoji with
// modifiers and "\r\n" each count once.
namespace Graphemes {

// The first `limit` characters; absent when the text is not longer.
std::optional<QString> cut(const QString& text, int limit);

// The longest start of the text, in whole characters, whose UTF-8 form has at most `maxBytes`
// bytes (a file name's limit).
QString fitUtf8(const QString& text, qsizetype maxBytes);

// The position `count` characters before `position`, or the text's start.
qsizetype stepBack(const QString& text, qsizetype position, int count);
// The position `count` characters after `position`, or the text's end.
qsizetype stepForward(const QString& text, qsizetype position, int count);

} // namespace Graphemes
