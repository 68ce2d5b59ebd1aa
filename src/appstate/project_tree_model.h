#pragma once

#include <memory>
#include <optional>

#include <QSet>
#include <QString>

#include "appstate/synced_item_model.h"

class AppState;
struct Project;

// The projects of the configuration, in their order, each with its groups nested through their
// parent ids (the order of the configuration among siblings). A group whose parent is missing
// is not shown. Follows configChanged row by row: a renamed project changes its row, a group
// moved to another parent leaves one place and enters the other.
class ProjectTreeModel : public SyncedItemModel {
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

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    struct Node;

    // Appends the groups of `project` under `parentId` to `parent`, depth first.
    static void addGroups(Node& parent, const Project& project,
        const std::optional<QString>& parentId, QSet<QString>& placed);
    const Node& nodeAt(const QModelIndex& index) const;
    std::unique_ptr<Node> buildTree() const;
    void sync();
    void syncChildren(const QModelIndex& index, Node& current, const Node& wanted);

    AppState& m_state;
    std::unique_ptr<Node> m_root;
};
