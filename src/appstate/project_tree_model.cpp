/*
 * Builds the project tree from AppState's configuration and keeps it current. buildTree makes a
 * fresh tree of projects with their groups nested by parent id. On each configChanged, sync hands
 * that tree to syncTree, which keeps matching rows and updates edited ones. data reads one field
 * of a row per role.
 */
#include "appstate/project_tree_model.h"

#include <optional>

#include <QSet>

#include "appstate/app_state.h"

struct ProjectTreeRow {
    Nav nav; // project(id) or group(id); home for the invisible root
    QString projectId;
    QString name;
    std::optional<AIMode> aiMode;

    bool operator==(const ProjectTreeRow&) const = default;
};

template class NodeTreeModel<ProjectTreeRow>;

// `placed` keeps a repeated group id (a hand-edited file) from showing twice or nesting under
// itself.
void ProjectTreeModel::addGroups(Node& parent, const Project& project,
    const std::optional<QString>& parentId, QSet<QString>& placed) {
    for (const auto& group : project.groups.value_or(QList<ItemGroup>{})) {
        // Groups are reached only from groups whose parent is unset, so the groups of a parent
        // cycle are never reached and never shown.
        if (group.parentId != parentId || placed.contains(group.id))
            continue;
        // Marking the group before recursing is what keeps a repeated id from nesting under
        // itself.
        placed.insert(group.id);
        auto node = std::make_shared<Node>(
            Node{{Nav::group(group.id), project.id, group.name, group.aiMode}, &parent, {}});
        addGroups(*node, project, group.id, placed);
        parent.children.append(std::move(node));
    }
}

ProjectTreeModel::ProjectTreeModel(AppState& state, QObject* parent)
    : NodeTreeModel(buildTree(state), parent)
    , m_state(state) {
    connect(&m_state, &AppState::configChanged, this, &ProjectTreeModel::sync);
}

ProjectTreeModel::~ProjectTreeModel() = default;

QVariant ProjectTreeModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const auto& row = nodeAt(index).row;
    switch (role) {
    case Qt::DisplayRole:
        return row.name;
    case NavRole:
        return QVariant::fromValue(row.nav);
    case IdRole:
        return row.nav.id;
    case ProjectIdRole:
        return row.projectId;
    case AIModeRole:
        // An unset mode gives an invalid QVariant, so views can tell it apart from every AIMode
        // value.
        return row.aiMode ? QVariant::fromValue(*row.aiMode) : QVariant();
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

std::unique_ptr<ProjectTreeModel::Node> ProjectTreeModel::buildTree(const AppState& state) {
    auto root = std::make_unique<Node>();
    for (const auto& project : state.config.projects) {
        auto node = std::make_shared<Node>(Node{
            {Nav::project(project.id), project.id, project.name, project.aiMode}, root.get(), {}});
        QSet<QString> placed;
        addGroups(*node, project, std::nullopt, placed);
        root->children.append(std::move(node));
    }
    return root;
}

void ProjectTreeModel::sync() {
    // Keying by nav id matches each new row to its old self among its siblings, so a renamed
    // project keeps its row and only its data changes.
    syncTree(*buildTree(m_state), [](const ProjectTreeRow& row) { return row.nav.id; });
}
