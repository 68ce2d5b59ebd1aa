#pragma once

#include <QList>

#include "appstate/items_revision.h"
#include "appstate/synced_item_model.h"
#include "library/session_item.h"

// The items of the library as a list model, newest first: AppState's items or its trashed
// ones. Follows itemsChanged row by row, keyed by item id.
class ItemListModel : public SyncedItemModel {
    Q_OBJECT

public:
    enum class Source { items, trash };

    // Qt::DisplayRole gives the title to show.
    enum Role {
        ItemRole = Qt::UserRole + 1, // the whole SessionItem
        IdRole,
        KindRole, // the kind word of the item's metadata
        StatusRole, // SessionStatus
        StartedAtRole,
        ProjectIdRole,
        GroupIdRole, // empty when the item is filed directly into its project
    };

    explicit ItemListModel(
        AppState& state, Source source = Source::items, QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Rows of the library's items can be dragged onto other places (see ItemDrag); trashed
    // ones cannot.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

    // The item of a row, for proxies that test every row: no QVariant per row.
    const SessionItem& itemAt(int row) const { return m_items.at(row); }

private:
    const QList<SessionItem>& source() const;
    void sync();

    AppState& m_state;
    Source m_source;
    QList<SessionItem> m_items;
    ItemsRevision m_followed;
};
