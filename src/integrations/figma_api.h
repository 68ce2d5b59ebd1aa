#pragma once

#include <optional>

#include <QString>

namespace FigmaAPI {

// The file key of a Figma link: the path component after "file", "design", "proto" or "board",
// cut at "?".
std::optional<QString> fileKey(const QString& link);

} // namespace FigmaAPI
