#pragma once

#include <optional>

#include <QStringList>

class QMimeData;

// Items dragged inside the application. The payload carries "twf-item:<id>" as plain text for
// any target, and the ids under an application-private type together with a token made by
// this process, so an id that arrives from another program (or another run of this one) is
// never taken for a move.
namespace ItemDrag {

// "application/x-vessamoor-item-id"
QString mimeType();
// "twf-item:"
QString textPrefix();
// A new payload of the items with the given ids; the caller owns it (a QDrag or a model's
// mimeData takes it).
QMimeData* encode(const QStringList& itemIds);
// The item ids of a payload made by this process; nothing for anything else.
std::optional<QStringList> decode(const QMimeData* data);

} // namespace ItemDrag
