#include "appstate/item_drag.h"

#include <QMimeData>

namespace ItemDrag {

QMimeData* payload(const QString& itemId) {
    auto* data = new QMimeData;
    data->setText(kTextPrefix + itemId);
    data->setData(kMimeType, itemId.toUtf8());
    return data;
}

} // namespace ItemDrag
