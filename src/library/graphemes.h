#pragma once

#include <optional>

#include <QString>

namespace Graphemes {

// The first `limit` user-perceived characters (grapheme clusters: "é" written as e plus an
// accent, an emoji with modifiers, "\r\n" each count once); absent when the text is not longer.
std::optional<QString> cut(const QString& text, int limit);

} // namespace Graphemes
