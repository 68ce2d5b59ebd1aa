/*
 * Builds the sidebar tree from AppState and keeps it current. The rows are home, the inbox, the
 * ask row, favourites, topics with their nested groups and filed items, and the trash. Each row
 * has a key with a kind prefix ("p:", "g:", "i:", "f:") that identifies it across rebuilds.
 * Builder sorts item positions by place in one pass, and a place's item rows are made only when
 * asked for, through its node's makeUnmade. On config or item changes, sync either rewrites the
 * changed item rows in place or builds a new tree and merges it by key through syncTree. Drops
 * move dragged items or pass other data to AppState.
 */
#include "appstate/sidebar_model.h"

#include <utility>

#include <QMimeData>
#include <QSet>

#include "appstate/item_drag.h"
#include "library/localization.h"

// One row's shown state; the defaulted equality compares every field, so two rows differ whenever
// any shown value does.
struct SidebarRow {
    using Kind = SidebarModel::Kind;
    using AIMark = SidebarModel::AIMark;

    Kind kind = Kind::place;
    // The row's identity: indexOf, childWithKey and syncTree all find or match rows by it.
    QString key = {};
    QString title = {};
    KeptPart titleKept = {};
    // Absent on captions and the ask row; NavRole then gives an invalid QVariant, and SelectedRole
    // compares against the absent value.
    std::optional<Nav> nav = {};
    QString icon = {};
    std::optional<int> badge = {};
    QString trailing = {};
    int level = 0;
    bool hasChildren = false;
    SessionStatus status = SessionStatus::notProcessed;
    AIMark aiMark = AIMark::none;
    QString aiMarkHelp = {};
    // Only topics, groups and items have one; flags and canDropMimeData accept drops just on those
    // rows.
    std::optional<Place> dropPlace = {};

    bool operator==(const SidebarRow&) const = default;
};

// Instantiates the tree model's template here, where SidebarRow is a complete type.
template class NodeTreeModel<SidebarRow>;

namespace {

// Where items are filed, as a hash key.
struct FiledPlace {
    QString projectId;
    std::optional<QString> groupId;

    bool operator==(const FiledPlace&) const = default;
    friend size_t qHash(const FiledPlace& place, size_t seed = 0) {
        // Hashing has_value as well as the id keeps "no group" and a group with an empty id apart,
        // as the defaulted equality does.
        return qHashMulti(
            seed, place.projectId, place.groupId.has_value(), place.groupId.value_or(QString()));
    }
};

} // namespace

// Builds the wanted tree from AppState in one pass over the items. The rows of the items under
// a topic or group are made only when a view first asks for them (see NodeTreeModel).
class SidebarModel::Builder {
public:
    using Row = SidebarRow;

    // Maps each project to its group ids once, so listing every item's place asks AppState for
    // them once per project, not once per item.
    explicit Builder(const AppState& state)
        : m_state(state) {
        QHash<QString, QSet<QString>> groups;
        for (const auto& project : state.config.projects)
            groups.insert(project.id, state.groupIds(project.id));
        const auto& items = state.sessions;
        // Positions, not copies, are kept; the lazily made rows read state.sessions at these
        // positions later.
        for (qsizetype at = 0; at < items.size(); ++at) {
            const auto& meta = items.at(at).meta;
            m_filed[{meta.projectId,
                        AppState::listedGroupId(meta.groupId, groups.value(meta.projectId))}]
                .append(at);
        }
    }

    // Top-level order: home, the inbox only while it has waiting items, ask, a favourites caption
    // and rows only when there are favourites, the topics caption and each project with its
    // subtree, and the trash only when it holds entries.
    std::unique_ptr<Node> build() const {
        auto root = std::make_unique<Node>();
        // Appends under the root and returns the node, so a project's node can still take its
        // children.
        const auto add = [&root](Row row) {
            auto node = std::make_shared<Node>(Node{std::move(row), root.get(), {}});
            root->children.append(node);
            return node;
        };
        add(place(QStringLiteral("home"), L(QStringLiteral("Home")), Nav::home(),
            QStringLiteral("house")));
        if (const auto waiting = m_state.scopeCount(Nav::inbox()); waiting > 0) {
            auto inbox = place(QStringLiteral("inbox"), L(QStringLiteral("Do przypisania")),
                Nav::inbox(), QStringLiteral("tray"));
            inbox.badge = int(waiting);
            add(std::move(inbox));
        }
        add(askRow());
        if (const auto favorites = m_state.favoriteNavs(); !favorites.isEmpty()) {
            add(Row{.kind = Kind::caption,
                .key = QStringLiteral("favorites"),
                .title = L(QStringLiteral("ULUBIONE"))});
            for (qsizetype i = 0; i < favorites.size(); ++i) {
                // Favourites are keyed by position ("f:0", "f:1"…), so reordering them changes
                // which key each favourite has.
                add(Row{.kind = Kind::favorite,
                    .key = QStringLiteral("f:") + QString::number(i),
                    .title = favorites[i].title,
                    .titleKept = favorites[i].titleKept,
                    .nav = favorites[i].nav,
                    .icon = favorites[i].icon});
            }
        }
        add(Row{.kind = Kind::caption,
            .key = QStringLiteral("topics"),
            .title = L(QStringLiteral("TEMATY"))});
        for (const auto& project : m_state.config.projects) {
            // `placed` is per project: a group id repeated within one project shows once, and each
            // project is checked on its own.
            auto node = add(projectRow(project));
            QSet<QString> placed;
            addChildren(*node, project, std::nullopt, 1, placed);
            // Set only once addChildren has attached the groups and the count of unmade item rows.
            node->row.hasChildren = node->hasRows();
        }
        // The trash shows its entry count as trailing text, not as a badge.
        if (const auto entries = m_state.trashEntries().size(); entries > 0) {
            auto trash = place(QStringLiteral("trash"), L(QStringLiteral("Kosz")), Nav::trash(),
                QStringLiteral("trash"));
            trash.trailing = QString::number(entries);
            add(std::move(trash));
        }
        return root;
    }

private:
    static Row place(
        const QString& key, const QString& title, const Nav& nav, const QString& icon) {
        return Row{.kind = Kind::place, .key = key, .title = title, .nav = nav, .icon = icon};
    }

    Row askRow() const {
        // The label and icon follow whether the default AI mode is Claude: "Zapytaj…" with
        // sparkles, otherwise "Szukaj…" with a magnifying glass.
        const bool ai = m_state.defaultAIMode() == AIMode::claude;
        return Row{.kind = Kind::ask,
            .key = QStringLiteral("ask"),
            .title = ai ? L(QStringLiteral("Zapytaj…")) : L(QStringLiteral("Szukaj…")),
            .icon = ai ? QStringLiteral("sparkles") : QStringLiteral("magnifyingglass"),
            .trailing = QStringLiteral("Ctrl+K")};
    }

    Row projectRow(const Project& project) const {
        // Topics show on or off; groups and items show only off, or nothing.
        const bool ai = m_state.aiMode(project.id) == AIMode::claude;
        return Row{.kind = Kind::project,
            .key = QStringLiteral("p:") + project.id,
            .title = project.name,
            .nav = Nav::project(project.id),
            .aiMark = ai ? AIMark::on : AIMark::off,
            .aiMarkHelp = ai ? L(QStringLiteral("Analiza AI: Claude (chmura)"))
                             : L(QStringLiteral("Tylko lokalnie — analiza AI wyłączona")),
            .dropPlace = Place{project.id, std::nullopt}};
    }

    // A place that stays local inside a topic that uses Claude shows the off mark.
    bool localInsideClaude(const QString& projectId, const std::optional<QString>& groupId) const {
        // Example: a topic on Claude with a group set to local gives true, so the group shows the
        // off mark; under a local topic this is always false.
        return m_state.aiMode(projectId, groupId) != AIMode::claude
            && m_state.aiMode(projectId) == AIMode::claude;
    }

    // The groups under `parentId` (each followed by what lies under it), then the items filed
    // directly there. `placed` keeps a repeated group id (a hand-edited file) from showing twice
    // or nesting under itself.
    void addChildren(Node& parent, const Project& project, const std::optional<QString>& parentId,
        int level, QSet<QString>& placed) const {
        // With no `parentId`, these are the topic's top-level groups.
        for (const auto& group : m_state.childGroups(project.id, parentId)) {
            if (placed.contains(group.id))
                continue;
            placed.insert(group.id);
            const bool local = localInsideClaude(project.id, group.id);
            auto node = std::make_shared<Node>(
                Node{Row{.kind = Kind::group,
                         .key = QStringLiteral("g:") + group.id,
                         .title = group.name,
                         .nav = Nav::group(group.id),
                         .level = level,
                         .aiMark = local ? AIMark::off : AIMark::none,
                         .aiMarkHelp = local
                             ? L(QStringLiteral("Grupa tylko lokalnie — analiza AI wyłączona"))
                             : QString(),
                         .dropPlace = Place{project.id, group.id}},
                    &parent, {}});
            // The subtree is filled before the node joins its parent, and `level` grows by one per
            // nesting step.
            addChildren(*node, project, group.id, level + 1, placed);
            node->row.hasChildren = node->hasRows();
            parent.children.append(std::move(node));
        }
        // Positions in the items: a change that moves none keeps them (see ItemsChange), any
        // other builds the tree anew.
        const auto filed = m_filed.value({project.id, parentId});
        // Tells the tree how many item rows the place has before any is made.
        parent.unmadeCount = filed.size();
        // Captures AppState and the positions, not the builder, which is a temporary in the
        // constructor and in sync and is gone by the time rows are made.
        parent.makeUnmade = [&state = m_state, filed, projectId = project.id, parentId, level] {
            // Worked out once for the place: the library's items are many.
            const bool placeUsesClaude = state.aiMode(projectId, parentId) == AIMode::claude;
            QList<Row> rows;
            rows.reserve(filed.size());
            for (const auto at : filed) {
                // Positions past the current end of the items are skipped, so a list that has
                // shrunk since the build makes fewer rows instead of reading beyond it.
                if (at < state.sessions.size())
                    rows.append(itemRow(state.sessions.at(at), placeUsesClaude, level));
            }
            return rows;
        };
    }

public:
    // The row of an item filed directly into a place at `level`.
    static Row itemRow(const SessionItem& item, bool placeUsesClaude, int level) {
        // An item's own AI mode overrides its place's. Example: a Claude place with an item set to
        // local gives usesClaude false and local true, so the off mark; a local place with a
        // Claude item shows no mark.
        const bool usesClaude
            = item.meta.aiMode ? *item.meta.aiMode == AIMode::claude : placeUsesClaude;
        const bool local = !usesClaude && placeUsesClaude;
        return Row{.kind = Kind::item,
            .key = QStringLiteral("i:") + item.id,
            .title = item.distinctTitle(),
            .titleKept = item.distinctPart(),
            .nav = Nav::item(item.id),
            .level = level,
            .status = item.status,
            .aiMark = local ? AIMark::off : AIMark::none,
            .aiMarkHelp = local ? L(QStringLiteral("Ten materiał tylko lokalnie")) : QString(),
            .dropPlace = Place{item.meta.projectId, item.meta.groupId}};
    }

private:
    const AppState& m_state;
    QHash<FiledPlace, QList<qsizetype>> m_filed; // positions of items by listed place, newest first
};

// m_shownNav records the page shown now, so followNav knows which rows were selected before.
SidebarModel::SidebarModel(AppState& state, QObject* parent)
    : NodeTreeModel(Builder(state).build(), parent)
    , m_state(state)
    , m_shownNav(state.nav)
    , m_followed(state) {
    connect(&m_state, &AppState::configChanged, this, &SidebarModel::sync);
    // Config and item changes both go through sync, which chooses between a row update and a
    // rebuild.
    connect(&m_state, &AppState::itemsChanged, this, &SidebarModel::sync);
    connect(&m_state, &AppState::navChanged, this, &SidebarModel::followNav);
}

SidebarModel::~SidebarModel() = default;

QModelIndex SidebarModel::indexOf(const QString& key) const {
    return findKey({}, key);
}

// A depth-first search from `parent`, returning the first row whose key matches, or an invalid
// index.
QModelIndex SidebarModel::findKey(const QModelIndex& parent, const QString& key) const {
    // Item rows are the many: they are looked at (and made) only for an item's key. Topics and
    // groups come before the items of their place and are always made.
    const bool itemKey = key.startsWith(QStringLiteral("i:"));
    const int rows = itemKey ? rowCount(parent) : int(nodeAt(parent).children.size());
    for (int row = 0; row < rows; ++row) {
        const auto& candidate = nodeAt(parent).children.at(row)->row;
        // For a key that is not an item's, item rows are skipped without descending, so no place's
        // items get made.
        if (candidate.kind == Kind::item && !itemKey)
            continue;
        const auto at = index(row, 0, parent);
        if (candidate.key == key)
            return at;
        if (const auto found = findKey(at, key); found.isValid())
            return found;
    }
    return {};
}

// Keys of the rows above a page's own row: its topic, then the keys of the groups that
// AppState::groupPath gives. For a group this starts from its parent, so the group's own key is
// not included. Pages other than topics, groups and items, and unknown ids, give an empty list.
QStringList SidebarModel::pathKeys(const Nav& page) const {
    QString projectId;
    std::optional<QString> groupId;
    switch (page.kind) {
    case Nav::Kind::project:
        projectId = page.id;
        break;
    case Nav::Kind::group: {
        const auto found = m_state.group(page.id);
        if (!found)
            return {};
        projectId = found->project.id;
        groupId = found->group.parentId;
        break;
    }
    case Nav::Kind::item: {
        const auto found = m_state.item(page.id);
        if (!found)
            return {};
        projectId = found->meta.projectId;
        groupId = found->meta.groupId;
        break;
    }
    default:
        return {};
    }
    QStringList keys{QStringLiteral("p:") + projectId};
    for (const auto& group : m_state.groupPath(groupId, projectId))
        keys.append(QStringLiteral("g:") + group.id);
    return keys;
}

// SelectedRole is worked out from the current page on each call and is not stored in the row, so
// followNav has to announce changes to it.
QVariant SidebarModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const auto& row = nodeAt(index).row;
    // An absent value gives an invalid QVariant.
    const auto optional
        = [](const auto& value) { return value ? QVariant::fromValue(*value) : QVariant(); };
    switch (role) {
    case Qt::DisplayRole:
        return row.title;
    case TitleKeptRole:
        return QVariant::fromValue(row.titleKept);
    case KindRole:
        return QVariant::fromValue(row.kind);
    case KeyRole:
        return row.key;
    case NavRole:
        return optional(row.nav);
    case IconRole:
        return row.icon;
    case BadgeRole:
        return optional(row.badge);
    case TrailingRole:
        return row.trailing;
    case LevelRole:
        return row.level;
    case HasChildrenRole:
        return row.hasChildren;
    case SelectedRole:
        return row.nav == m_state.nav;
    case StatusRole:
        return QVariant::fromValue(row.status);
    case AIMarkRole:
        return QVariant::fromValue(row.aiMark);
    case AIMarkHelpRole:
        return row.aiMarkHelp;
    case DropPlaceRole:
        return optional(row.dropPlace);
    default:
        return {};
    }
}

// Every row is enabled; only rows with a drop place take drops, and only item rows can be dragged.
Qt::ItemFlags SidebarModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    const auto& row = nodeAt(index).row;
    auto flags = Qt::ItemFlags(Qt::ItemIsEnabled);
    if (row.dropPlace)
        flags |= Qt::ItemIsDropEnabled;
    if (row.kind == Kind::item)
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

QStringList SidebarModel::mimeTypes() const {
    return {ItemDrag::mimeType(), QStringLiteral("text/uri-list"), QStringLiteral("text/plain"),
        QStringLiteral("image/png"), QStringLiteral("message/rfc822")};
}

// Takes the ids of the item rows in order, each once. Returns null when no item row is selected.
QMimeData* SidebarModel::mimeData(const QModelIndexList& indexes) const {
    QStringList itemIds;
    for (const auto& index : indexes) {
        const auto& row = nodeAt(index).row;
        if (row.kind == Kind::item && !itemIds.contains(row.nav->id))
            itemIds.append(row.nav->id);
    }
    return itemIds.isEmpty() ? nullptr : ItemDrag::encode(itemIds);
}

// Items dragged from the sidebar are only moved.
Qt::DropActions SidebarModel::supportedDragActions() const {
    return Qt::MoveAction;
}

Qt::DropActions SidebarModel::supportedDropActions() const {
    return Qt::MoveAction | Qt::CopyAction;
}

// A drop needs a row with a drop place and data with at least one format; a drop on the root is
// refused.
bool SidebarModel::canDropMimeData(
    const QMimeData* data, Qt::DropAction, int, int, const QModelIndex& parent) const {
    // Dragged items, or anything else to import: files, text, images, messages.
    return parent.isValid() && nodeAt(parent).row.dropPlace && data && !data->formats().isEmpty();
}

bool SidebarModel::dropMimeData(
    const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent) {
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // Copied: filing an item rebuilds the tree under `parent`.
    const auto target = nodeAt(parent).row;
    const auto place = *target.dropPlace;
    const auto itemIds = ItemDrag::decode(data);
    if (!itemIds) {
        // Not an item drag of this process, so nothing in it may be taken for a move.
        const auto onto = target.kind == Kind::item ? m_state.item(target.nav->id) : std::nullopt;
        return m_state.handleDrop(*data, false, place.projectId, place.groupId, onto);
    }
    for (const auto& itemId : *itemIds) {
        const auto dragged = m_state.item(itemId);
        // Items already in the target place are skipped. True is returned even when none moved.
        if (dragged && Place{dragged->meta.projectId, dragged->meta.groupId} != place)
            m_state.assign(*dragged, place.projectId, place.groupId);
    }
    return true;
}

// Takes the change since the last call; when there is none or it cannot be applied row by row, the
// whole tree is built again and merged by key.
void SidebarModel::sync() {
    const auto change = m_followed.next();
    if (change && refreshItemRows(*change))
        return;
    syncTree(*Builder(m_state).build(), [](const SidebarRow& row) { return row.key; });
}

// Returns false to ask for a full rebuild: when items moved, when a favourite item changed, or
// when a changed item's place or row cannot be found. Example: an item renamed in a topic whose
// rows are already made just has its row replaced.
bool SidebarModel::refreshItemRows(const ItemsChange& change) {
    if (change.moved)
        return false;
    // A favourite item shows its title: rare enough to build the tree anew.
    for (const auto& favorite : m_state.favoriteNavs()) {
        if (favorite.nav.kind == Nav::Kind::item && change.ids.contains(favorite.nav.id))
            return false;
    }
    for (const auto row : change.rows) {
        const auto& item = m_state.sessions.at(row);
        // Inbox items have no row in the tree.
        if (item.meta.projectId == kInboxId)
            continue; // the tree lists filed items only
        QStringList path{QStringLiteral("p:") + item.meta.projectId};
        for (const auto& group : m_state.groupPath(item.meta.groupId, item.meta.projectId))
            path.append(QStringLiteral("g:") + group.id);
        QModelIndex place;
        for (const auto& key : std::as_const(path)) {
            place = childWithKey(place, key);
            if (!place.isValid())
                return false; // a place the tree does not show as its path says: built anew
        }
        // A place whose rows are not yet made has nothing to update.
        if (!isMade(place))
            continue; // its rows will be made from the items as they are then
        const auto at = childWithKey(place, QStringLiteral("i:") + item.id);
        if (!at.isValid())
            return false;
        const bool placeUsesClaude
            = m_state.aiMode(item.meta.projectId, item.meta.groupId) == AIMode::claude;
        // Keeps the row's existing level, which depends on the place's depth.
        setRow(at, Builder::itemRow(item, placeUsesClaude, nodeAt(at).row.level));
    }
    return true;
}

// Looks only at children that already exist; it never makes a place's item rows, so an unmade item
// row is not found.
QModelIndex SidebarModel::childWithKey(const QModelIndex& parent, const QString& key) const {
    const auto& children = nodeAt(parent).children;
    for (qsizetype row = 0; row < children.size(); ++row) {
        if (children.at(row)->row.key == key)
            return index(int(row), 0, parent);
    }
    return {};
}

// Nothing is announced when the page stays the same.
void SidebarModel::followNav() {
    const auto previous = std::exchange(m_shownNav, m_state.nav);
    if (previous == m_shownNav)
        return;
    announceRowsOf(previous);
    announceRowsOf(m_shownNav);
}

// Emits dataChanged for SelectedRole on the rows that show `page`, leaving the rest of the tree
// untouched.
void SidebarModel::announceRowsOf(const Nav& page) {
    const auto announce = [&](const QModelIndex& at) {
        if (at.isValid() && nodeAt(at).row.nav == page)
            emit dataChanged(at, at, {SelectedRole});
    };
    // The fixed places, the favourites and the topics...
    for (int row = 0; row < rowCount(); ++row)
        announce(index(row, 0));
    // ...and a group's or an item's row, under the rows of its path.
    if (page.kind != Nav::Kind::group && page.kind != Nav::Kind::item)
        return;
    // Example: for group G directly under topic P, the path is ["p:P"], and "g:G" is then looked
    // for under it. A missing step ends the search quietly.
    QModelIndex at;
    for (const auto& key : pathKeys(page)) {
        at = childWithKey(at, key);
        if (!at.isValid())
            return;
    }
    const auto own = page.kind == Nav::Kind::group ? QStringLiteral("g:") : QStringLiteral("i:");
    announce(childWithKey(at, own + page.id));
}
