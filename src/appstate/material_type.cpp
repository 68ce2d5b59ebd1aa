/*
 * Classifies a path by its extension alone. The lower-cased suffix is looked up in Qt's MIME
 * database, and the type found, together with every type it derives from, is checked for a
 * top-level prefix such as "audio/". Email is the exception: its extensions are compared against a
 * fixed list instead.
 */
#include "appstate/material_type.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QStringList>

namespace {

// The MIME type of the extension and every type it derives from; empty when the extension
// names no known type.
QStringList typeNames(const QString& path) {
    const auto suffix = QFileInfo(path).suffix().toLower();
    if (suffix.isEmpty())
        return {};
    const auto type = QMimeDatabase().mimeTypeForFile(
        QStringLiteral("x.") + suffix, QMimeDatabase::MatchExtension);
    // The default type is the database's fallback for an unknown extension, so it counts as no
    // type at all rather than as a generic one.
    if (type.isDefault())
        return {};
    return QStringList{type.name()} + type.allAncestors();
}

bool hasTopLevel(const QString& path, QStringView topLevel) {
    const auto names = typeNames(path);
    return std::any_of(names.cbegin(), names.cend(),
        [&](const QString& name) { return name.startsWith(topLevel); });
}

} // namespace

namespace MaterialType {

bool isRecording(const QString& path) {
    return hasTopLevel(path, u"audio/") || hasTopLevel(path, u"video/");
}

bool isAudio(const QString& path) {
    return hasTopLevel(path, u"audio/");
}

bool isImage(const QString& path) {
    return hasTopLevel(path, u"image/");
}

bool isEmail(const QString& path) {
    static const QStringList kExtensions{
        QStringLiteral("eml"), QStringLiteral("emlx"), QStringLiteral("msg")};
    return kExtensions.contains(QFileInfo(path).suffix().toLower());
}

} // namespace MaterialType
