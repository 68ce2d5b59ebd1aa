#pragma once

#include <algorithm>
#include <functional>
#include <memory>

#include <QList>

#include "appstate/synced_item_model.h"

// One row of a NodeTreeModel, with the rows under it.
template <typename Row> struct TreeNode {
    Row row;
    TreeNode* parent = nullptr;
    // Shared only while a sync hands new rows over from the tree it was given.
    QList<std::shared_ptr<TreeNode>> children;
    // Rows that follow `children` but are made only once a view asks for them, so the rows
    // under places nobody opens cost nothing: how many, and how to make them.
    qsizetype unmadeCount = 0;
    std::function<QList<Row>()> makeUnmade = {};

    // Whether rows follow, made or not.
    bool hasRows() const { return !children.isEmpty() || unmadeCount > 0; }
};

// A one-column tree model over rows that the subclass builds afresh from AppState; syncTree
// applies a new tree row by row (see SyncedItemModel), matching siblings by key. `Row` needs ==.
// A node's unmade rows are made when their number or one of them is first asked for
// (rowCount, index); until then a sync replaces them silently, as nobody has seen them.
// A model whose row is only declared in its header instantiates the template in its source,
// after the row's definition, and declares that instantiation extern in the header.
template <typename Row> class NodeTreeModel : public SyncedItemModel {
public:
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;

protected:
    using Node = TreeNode<Row>;

    NodeTreeModel(std::unique_ptr<Node> root, QObject* parent)
        : SyncedItemModel(parent)
        , m_root(std::move(root)) { }

    // The node of `index`; the invisible root for an invalid one.
    const Node& nodeAt(const QModelIndex& index) const;
    // Makes the tree equal to `wanted`; `keyOf(row)` names a row among its siblings.
    template <typename KeyOf> void syncTree(Node& wanted, KeyOf keyOf);
    // Replaces the row at `index` alone, telling views when it differs.
    void setRow(const QModelIndex& index, Row row);

    // Whether the rows under `index` are all made.
    bool isMade(const QModelIndex& index) const { return !nodeAt(index).makeUnmade; }

private:
    // Makes the node's unmade rows: a view asked for them. Not a change of the model.
    static void make(const Node& node);
    template <typename KeyOf>
    void syncChildren(const QModelIndex& index, Node& current, Node& wanted, KeyOf keyOf);

    std::unique_ptr<Node> m_root;
};

template <typename Row>
QModelIndex NodeTreeModel<Row>::index(int row, int column, const QModelIndex& parent) const {
    const auto& node = nodeAt(parent);
    // The made rows are reached without making the others (a sync refreshes them so).
    if (row < 0 || column != 0 || parent.column() > 0
        || row >= node.children.size() + node.unmadeCount)
        return {};
    if (row >= node.children.size())
        make(node);
    return createIndex(row, column, node.children[row].get());
}

template <typename Row> QModelIndex NodeTreeModel<Row>::parent(const QModelIndex& child) const {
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

template <typename Row> int NodeTreeModel<Row>::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0)
        return 0;
    const auto& node = nodeAt(parent);
    make(node);
    return int(node.children.size());
}

template <typename Row> int NodeTreeModel<Row>::columnCount(const QModelIndex&) const {
    return 1;
}

template <typename Row> bool NodeTreeModel<Row>::hasChildren(const QModelIndex& parent) const {
    if (parent.column() > 0)
        return false;
    return nodeAt(parent).hasRows();
}

template <typename Row> void NodeTreeModel<Row>::make(const Node& node) {
    if (!node.makeUnmade)
        return;
    // The rows were there all along for whoever asks: only their storage is filled in.
    auto& filled = const_cast<Node&>(node);
    const auto rows = std::exchange(filled.makeUnmade, nullptr)();
    filled.unmadeCount = 0;
    filled.children.reserve(filled.children.size() + rows.size());
    for (const auto& row : rows)
        filled.children.append(std::make_shared<Node>(Node{row, &filled, {}}));
}

template <typename Row>
const TreeNode<Row>& NodeTreeModel<Row>::nodeAt(const QModelIndex& index) const {
    return index.isValid() ? *static_cast<const Node*>(index.internalPointer()) : *m_root;
}

template <typename Row> void NodeTreeModel<Row>::setRow(const QModelIndex& index, Row row) {
    auto& node = *static_cast<Node*>(index.internalPointer());
    if (node.row == row)
        return;
    node.row = std::move(row);
    emit dataChanged(index, index);
}

template <typename Row>
template <typename KeyOf>
void NodeTreeModel<Row>::syncTree(Node& wanted, KeyOf keyOf) {
    syncChildren(QModelIndex(), *m_root, wanted, keyOf);
}

template <typename Row>
template <typename KeyOf>
void NodeTreeModel<Row>::syncChildren(
    const QModelIndex& index, Node& current, Node& wanted, KeyOf keyOf) {
    const auto key = [&keyOf](const std::shared_ptr<Node>& node) { return keyOf(node->row); };
    if (current.makeUnmade) {
        // Nobody has seen these rows, and what they were made from may have changed: they
        // become the wanted ones silently while the rows before them stay, else they go
        // silently and the wanted ones are told as new.
        const bool madeRowsStay = wanted.makeUnmade
            && std::ranges::equal(current.children, wanted.children, {}, key, key);
        current.makeUnmade = madeRowsStay ? std::exchange(wanted.makeUnmade, nullptr) : nullptr;
        current.unmadeCount = madeRowsStay ? std::exchange(wanted.unmadeCount, 0) : 0;
    }
    make(wanted);
    syncRows(
        index, current.children, wanted.children, key,
        [this, &keyOf](const QModelIndex& at, std::shared_ptr<Node>& node,
            const std::shared_ptr<Node>& target) {
            const bool changed = node->row != target->row;
            node->row = target->row;
            syncChildren(at, *node, *target, keyOf);
            return changed;
        },
        [&current](const std::shared_ptr<Node>& target) {
            target->parent = &current;
            return target;
        });
}
