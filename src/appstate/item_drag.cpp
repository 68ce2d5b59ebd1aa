/*
 * Packs dragged item ids into a payload whose first line is a random token made once per process,
 * and unpacks only payloads that start with that same token.
 */
#include "appstate/item_drag.h"

#include <QMimeData>
#include <QUuid>

namespace ItemDrag {
namespace {

// Made once per process; other processes cannot know it.
const QString& processToken() {
    static const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return token;
}

} // namespace

QString mimeType() {
    return QStringLiteral("application/x-vessamoor-item-id");
}

QMimeData* encode(const QStringList& itemIds) {
    QStringList lines{processToken()};
    lines += itemIds;
    auto* data = new QMimeData;
    data->setData(mimeType(), lines.join(u'\n').toUtf8());
    return data;
}

std::optional<QStringList> decode(const QMimeData* data) {
    if (!data || !data->hasFormat(mimeType()))
        return std::nullopt;
    auto lines = QString::fromUtf8(data->data(mimeType())).split(u'\n');
    // The token must match, and at least one id must follow it, so encoding an empty list gives a
    // payload that decodes to nothing.
    if (lines.size() < 2 || lines.takeFirst() != processToken())
        return std::nullopt;
    return lines;
}

} // namespace ItemDrag
