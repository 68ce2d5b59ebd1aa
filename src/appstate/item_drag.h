#pragma once

#include <optional>

#include <QStringList>

class QMimeData;

// Items dragged inside the application. The payload names this process, so an item id that
// arrives from another program (or another run of this one) is never taken for a move.
namespace ItemDrag {

// "application/x-vessamoor-item-id"
QString mimeType();
// A payload of the items with the given ids.
QMimeData* encode(const QStringList& itemIds);
// The item ids of a payload made by this process; nothing for anything else.
std::optional<QStringList> decode(const QMimeData* data);

} // namespace ItemDrag
