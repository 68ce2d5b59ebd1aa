#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "appstate/app_state.h"
#include "appstate/items_revision.h"
#include "appstate/node_tree_model.h"

struct SidebarRow;
// Instantiated where the row is defined.
extern template class NodeTreeModel<SidebarRow>;

// Everything the sidebar lists, as one tree: the fixed places (Home, the inbox while it holds
// items, Ask or search), the favourites under their caption, the caption over the topics, one
// subtree per topic (its groups nested through their parent ids, and under every topic and group
// the items filed directly into it) and the application's trash while it holds entries. Follows
// AppState row by row, so views keep hover, expansion and scroll position while items are
// processed.
class SidebarModel : public NodeTreeModel<SidebarRow> {
    Q_OBJECT

public:
    enum class Kind {
        place, // Home, the inbox, the trash: choosing it shows its page
        ask, // Ask or search: runs an action
        favorite, // a favourite topic, group or item: shows its page, has its place menu
        caption, // "ULUBIONE", or "TEMATY" with the button that adds a topic
        project,
        group,
        item,
    };
    Q_ENUM(Kind)

    // How a row shows the AI setting of its place.
    enum class AIMark { none, on, off };
    Q_ENUM(AIMark)

    // Qt::DisplayRole gives the title.
    enum Role {
        KindRole = Qt::UserRole + 1,
        // unique: "home", "inbox", "ask", "favorites", "f:<position>", "topics", "trash",
        // "p:<id>", "g:<id>", "i:<id>"
        KeyRole,
        NavRole, // the Nav the row shows; null for the caption and Ask
        IconRole, // symbol name of a fixed row
        BadgeRole, // count in a coral capsule; null when none
        TrailingRole, // short faint text at the right; empty when none
        LevelRole, // depth in a topic's tree: 0 for the topic
        HasChildrenRole, // a topic or group with groups or items under it
        SelectedRole, // the row shows the current page
        StatusRole, // SessionStatus of an item row
        AIMarkRole, // AIMark
        AIMarkHelpRole, // tooltip of the AI mark
        DropPlaceRole, // Place a drop onto a tree row files into
        TitleKeptRole, // KeptPart of the title: a copied item's folder name
    };

    explicit SidebarModel(AppState& state, QObject* parent = nullptr);
    ~SidebarModel() override;

    // The row with that key, or an invalid index.
    QModelIndex indexOf(const QString& key) const;
    // The keys of the rows above the page's place, topmost first: the topic ("p:<id>") and the
    // groups down to the place's group. A group's own key is not among them; an item's group
    // is. Empty for Home, the inbox, the trash and places that no longer exist.
    QStringList pathKeys(const Nav& page) const;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Item rows drag their items; a drop onto a topic, group or item row files dragged items
    // into that row's place and hands anything else (files, text, images, messages) to
    // AppState::handleDrop for that place (onto the item for an item row).
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
        const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
        const QModelIndex& parent) override;

private:
    class Builder;

    QModelIndex findKey(const QModelIndex& parent, const QString& key) const;
    // The row under `parent` with that key; invalid when there is none.
    QModelIndex childWithKey(const QModelIndex& parent, const QString& key) const;
    void sync();
    // Brings the rows of items that changed where they stand up to date; false when the
    // tree has to be built anew.
    bool refreshItemRows(const ItemsChange& change);
    // Announces the change of the selected rows.
    void followNav();
    void announceRowsOf(const Nav& page);

    AppState& m_state;
    Nav m_shownNav;
    ItemsRevision m_followed;
};
