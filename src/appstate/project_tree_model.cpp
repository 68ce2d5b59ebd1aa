#include "appstate/project_tree_model.h"

#include <optional>

#include <QSet>

#include "appstate/app_state.h"

struct ProjectTreeModel::Node {
    Nav nav; // project(id) or group(id); home for the invisible root
    QString projectId;
    QString name;
    std::optional<AIMode> aiMode;
    Node* parent = nullptr;
    // Shared only while a sync hands new rows over from the tree it was given.
    QList<std::shared_ptr<Node>> children;
};

// `placed` keeps a repeated group id (a hand-edited file) from showing twice or nesting under
// itself.
void ProjectTreeModel::addGroups(Node& parent, const Project& project,
    const std::optional<QString>& parentId, QSet<QString>& placed) {
    for (const auto& group : project.groups.value_or(QList<ItemGroup>{})) {
        if (group.parentId != parentId || placed.contains(group.id))
            continue;
        placed.insert(group.id);
        auto node = std::make_shared<Node>(
            Node{Nav::group(group.id), project.id, group.name, group.aiMode, &parent, {}});
        addGroups(*node, project, group.id, placed);
        parent.children.append(std::move(node));
    }
}

ProjectTreeModel::ProjectTreeModel(AppState& state, QObject* parent)
    : SyncedItemModel(parent)
    , m_state(state)
    , m_root(buildTree()) {
    connect(&m_state, &AppState::configChanged, this, &ProjectTreeModel::sync);
}

ProjectTreeModel::~ProjectTreeModel() = default;

QModelIndex ProjectTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (!hasIndex(row, column, parent))
        return {};
    return createIndex(row, column, nodeAt(parent).children[row].get());
}

QModelIndex ProjectTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid())
        return {};
    const auto* parent = nodeAt(child).parent;
    if (parent == m_root.get())
        return {};
    const auto& siblings = parent->parent->children;
    for (qsizetype row = 0; row < siblings.size(); ++row) {
        if (siblings[row].get() == parent)
            return createIndex(int(row), 0, parent);
    }
    return {};
}

int ProjectTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0)
        return 0;
    return int(nodeAt(parent).children.size());
}

int ProjectTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant ProjectTreeModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const auto& node = nodeAt(index);
    switch (role) {
    case Qt::DisplayRole:
        return node.name;
    case NavRole:
        return QVariant::fromValue(node.nav);
    case IdRole:
        return node.nav.id;
    case ProjectIdRole:
        return node.projectId;
    case AIModeRole:
        return node.aiMode ? QVariant::fromValue(*node.aiMode) : QVariant();
    default:
        return {};
    }
}

QHash<int, QByteArray> ProjectTreeModel::roleNames() const {
    return {
        {Qt::DisplayRole, "name"},
        {NavRole, "nav"},
        {IdRole, "id"},
        {ProjectIdRole, "projectId"},
        {AIModeRole, "aiMode"},
    };
}

const ProjectTreeModel::Node& ProjectTreeModel::nodeAt(const QModelIndex& index) const {
    return index.isValid() ? *static_cast<const Node*>(index.internalPointer()) : *m_root;
}

std::unique_ptr<ProjectTreeModel::Node> ProjectTreeModel::buildTree() const {
    auto root = std::make_unique<Node>();
    for (const auto& project : m_state.config.projects) {
        auto node = std::make_shared<Node>(Node{
            Nav::project(project.id), project.id, project.name, project.aiMode, root.get(), {}});
        QSet<QString> placed;
        addGroups(*node, project, std::nullopt, placed);
        root->children.append(std::move(node));
    }
    return root;
}

void ProjectTreeModel::sync() {
    const auto wanted = buildTree();
    syncChildren(QModelIndex(), *m_root, *wanted);
}

void ProjectTreeModel::syncChildren(const QModelIndex& index, Node& current, const Node& wanted) {
    syncRows(
        index, current.children, wanted.children,
        [](const std::shared_ptr<Node>& node) { return node->nav.id; },
        [this](const QModelIndex& at, std::shared_ptr<Node>& row,
            const std::shared_ptr<Node>& target) {
            const bool changed = row->name != target->name || row->aiMode != target->aiMode;
            row->name = target->name;
            row->aiMode = target->aiMode;
            syncChildren(at, *row, *target);
            return changed;
        },
        [&current](const std::shared_ptr<Node>& target) {
            target->parent = &current;
            return target;
        });
}
