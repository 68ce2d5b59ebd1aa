#pragma once

#include <QString>

class QMimeData;

// What an item dragged inside the window carries: "twf-item:<id>" as plain text, and the id
// alone under the application's own type, which no other program offers.
namespace ItemDrag {

inline const QString mimeType = QStringLiteral("application/x-vessamoor-item-id");
inline const QString textPrefix = QStringLiteral("twf-item:");

QMimeData* mimeData(const QString& itemId);

} // namespace ItemDrag
