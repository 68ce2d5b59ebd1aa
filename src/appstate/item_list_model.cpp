/*
 * Presents either AppState's items or its trashed items as a flat, one-column Qt model. It keeps
 * its own shared copy of that list and reconciles it on each itemsChanged. sync asks ItemsRevision
 * what changed and takes the cheapest path that fits: per-row dataChanged for the rows a change
 * names, a whole-list compare when the ids line up, a single insert on first load, and otherwise
 * syncRows keyed by item id. Only rows of the library, not of the trash, can be dragged, and each
 * drag carries a single id through ItemDrag.
 */
#include "appstate/item_list_model.h"

#include <algorithm>

#include "appstate/app_state.h"
#include "appstate/item_drag.h"

ItemListModel::ItemListModel(AppState& state, Source source, QObject* parent)
    : SyncedItemModel(parent)
    , m_state(state)
    , m_source(source)
    , m_items(this->source())
    , m_followed(state) {
    connect(&m_state, &AppState::itemsChanged, this, &ItemListModel::sync);
}

QModelIndex ItemListModel::index(int row, int column, const QModelIndex& parent) const {
    return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QModelIndex ItemListModel::parent(const QModelIndex&) const {
    return {};
}

int ItemListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_items.size());
}

int ItemListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

QVariant ItemListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto& item = m_items[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return item.distinctTitle();
    case ItemRole:
        return QVariant::fromValue(item);
    case IdRole:
        return item.id;
    case KindRole:
        return item.meta.kind;
    case StatusRole:
        return QVariant::fromValue(item.status);
    case StartedAtRole:
        return item.meta.startedAt;
    case ProjectIdRole:
        return item.meta.projectId;
    case GroupIdRole:
        return item.meta.groupId.value_or(QString());
    default:
        return {};
    }
}

QHash<int, QByteArray> ItemListModel::roleNames() const {
    return {
        {Qt::DisplayRole, "title"},
        {ItemRole, "item"},
        {IdRole, "id"},
        {KindRole, "kind"},
        {StatusRole, "status"},
        {StartedAtRole, "startedAt"},
        {ProjectIdRole, "projectId"},
        {GroupIdRole, "groupId"},
    };
}

Qt::ItemFlags ItemListModel::flags(const QModelIndex& index) const {
    auto flags = SyncedItemModel::flags(index);
    if (index.isValid() && m_source == Source::items)
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

QStringList ItemListModel::mimeTypes() const {
    return {QStringLiteral("text/plain"), ItemDrag::mimeType()};
}

QMimeData* ItemListModel::mimeData(const QModelIndexList& indexes) const {
    // One item per drag: the row under the pointer.
    for (const auto& index : indexes) {
        // Invalid or child indexes are skipped. A trash model returns null for every index, so no
        // drag starts from it.
        if (checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)
            && m_source == Source::items)
            return ItemDrag::encode({m_items[index.row()].id});
    }
    return nullptr;
}

// The trash source follows trashedItems; the items source follows the library's sessions.
const QList<SessionItem>& ItemListModel::source() const {
    return m_source == Source::trash ? m_state.trashedItems : m_state.sessions;
}

void ItemListModel::sync() {
    // next() runs on every sync, even when the path taken ignores its answer, so the revision seen
    // never falls behind.
    const auto change = m_followed.next();
    const auto& target = source();
    // Only some items changed where they stand: their rows, not the whole library, are told.
    if (change && m_source == Source::items && m_items.size() == target.size()) {
        QList<int> changed;
        for (const auto row : std::as_const(change->rows)) {
            // Read through at() on const lists, so neither list detaches into a full copy.
            if (!(m_items.at(row) == target.at(row)))
                changed.append(int(row));
        }
        // The new list is in place before the signals go out, so views that read back get the new
        // data.
        m_items = target;
        for (const int row : changed)
            emit dataChanged(index(row, 0), index(row, 0));
        return;
    }
    // Most reloads keep the rows and their order (a status changed). The rows share their data
    // with AppState's list, so they are compared without writing to them: a write would copy
    // every item of the library.
    if (m_items.size() == target.size()
        && std::ranges::equal(m_items, target, {}, &SessionItem::id, &SessionItem::id)) {
        QList<int> changed;
        for (qsizetype i = 0; i < target.size(); ++i) {
            if (!(m_items.at(i) == target.at(i)))
                changed.append(int(i));
        }
        m_items = target;
        for (const int row : changed)
            emit dataChanged(index(row, 0), index(row, 0));
        return;
    }
    // The first load fills an empty list: the rows come shared, not one copy at a time.
    if (m_items.isEmpty() && !target.isEmpty()) {
        beginInsertRows(QModelIndex(), 0, int(target.size()) - 1);
        m_items = target;
        endInsertRows();
        return;
    }
    // Any other difference inserts, removes or moves rows by item id. The update callback copies a
    // changed item into its row and reports whether anything differed.
    syncRows(
        QModelIndex(), m_items, target, [](const SessionItem& item) { return item.id; },
        [](const QModelIndex&, SessionItem& current, const SessionItem& wanted) {
            if (current == wanted)
                return false;
            current = wanted;
            return true;
        },
        [](const SessionItem& wanted) { return wanted; });
    m_items = target; // equal now; shared again
}
