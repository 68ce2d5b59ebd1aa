#pragma once

#include <memory>
#include <optional>

#include <QSet>
#include <QString>

#include "appstate/node_tree_model.h"

class AppState;
struct Project;
struct ProjectTreeRow;
// Instantiated where the row is defined.
extern template class NodeTreeModel<ProjectTreeRow>;

// The projects of the configuration, in their order, each with its groups nested through their
// parent ids (the order of the configuration among siblings). A group whose parent is missing
// is not shown. Follows configChanged row by row: a renamed project changes its row, a group
// moved to another parent leaves one place and enters the other.
class ProjectTreeModel : public NodeTreeModel<ProjectTreeRow> {
    Q_OBJECT

public:
    // Qt::DisplayRole gives the name.
    enum Role {
        NavRole = Qt::UserRole + 1, // the Nav that shows the project or group
        IdRole,
        ProjectIdRole, // the project of the row: its own id for a project
        AIModeRole, // the row's own AIMode; null when it has none set
    };

    explicit ProjectTreeModel(AppState& state, QObject* parent = nullptr);
    ~ProjectTreeModel() override;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    // Appends the groups of `project` under `parentId` to `parent`, depth first.
    static void addGroups(Node& parent, const Project& project,
        const std::optional<QString>& parentId, QSet<QString>& placed);
    static std::unique_ptr<Node> buildTree(const AppState& state);
    void sync();

    AppState& m_state;
};
