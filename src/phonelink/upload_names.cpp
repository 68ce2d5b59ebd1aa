/*
 * Sanitizes phone-chosen upload names and prefixes each with its slot number, 0 for the recording
 * and 1 onwards for photos.
 */
#include "phonelink/upload_names.h"

#include <QFileInfo>

#include "appstate/material_type.h"
#include "library/graphemes.h"

namespace {

constexpr qsizetype kLongestName = 200; // bytes of UTF-8
const QString kDefaultRecording = QStringLiteral("nagranie.m4a");

} // namespace

namespace UploadNames {

QString clean(const QString& name, const QString& fallback) {
    QString cleaned;
    for (const QChar ch : name) {
        // Control characters are dropped rather than replaced.
        if (ch.category() == QChar::Other_Control)
            continue;
        cleaned += ch == u'/' ? u'-' : ch;
    }
    cleaned = Graphemes::fitUtf8(cleaned, kLongestName);
    if (cleaned.isEmpty() || cleaned == u"." || cleaned == u"..")
        return fallback;
    return cleaned;
}

QString recording(const QString& name) {
    auto cleaned = clean(name, kDefaultRecording);
    if (!MaterialType::isAudio(cleaned)) {
        const auto base = QFileInfo(cleaned).completeBaseName();
        // Four bytes are left for ".m4a", so the result stays within kLongestName.
        cleaned = Graphemes::fitUtf8(
                      base.isEmpty() ? QStringLiteral("nagranie") : base, kLongestName - 4)
            + QStringLiteral(".m4a");
    }
    return QStringLiteral("0-") + cleaned;
}

QString photo(const QString& name, int position) {
    // Position 0 gives "1-" plus the cleaned name, or "1-foto0.jpg" when it cleans to nothing.
    const auto fallback = QStringLiteral("foto%1.jpg").arg(position);
    return QStringLiteral("%1-").arg(position + 1) + clean(name, fallback);
}

} // namespace UploadNames
