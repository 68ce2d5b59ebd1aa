#pragma once

#include <QString>

class QMimeData;

// The drag payload of an item row: the text "twf-item:" + id for any target, and the id under
// an application-private type, which alone makes a drop inside this process a move.
namespace ItemDrag {

inline const QString kMimeType = QStringLiteral("application/x-vessamoor-item-id");
inline const QString kTextPrefix = QStringLiteral("twf-item:");

// A new payload for the item; the caller owns it (a QDrag or a model's mimeData takes it).
QMimeData* payload(const QString& itemId);

} // namespace ItemDrag
