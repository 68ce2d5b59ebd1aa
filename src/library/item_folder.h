#pragma once

#include <QMetaType>
#include <QString>

// One item as the code hands it on: its id and its folder (absolute path). Recording,
// processing and the follow-ups pass this pair along, so no step works the id out of the
// folder's name again.
struct ItemFolder {
    QString id;
    QString dir;
    bool operator==(const ItemFolder&) const = default;
};

Q_DECLARE_METATYPE(ItemFolder)
