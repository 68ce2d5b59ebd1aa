#include "appstate/item_drag.h"

#include <QMimeData>

namespace ItemDrag {

QMimeData* mimeData(const QString& itemId) {
    auto* data = new QMimeData;
    data->setText(textPrefix + itemId);
    data->setData(mimeType, itemId.toUtf8());
    return data;
}

} // namespace ItemDrag
