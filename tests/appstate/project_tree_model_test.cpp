/*
 * Checks that ProjectTreeModel builds a project → group tree from the config and updates it row by
 * row when the config changes. outline renders the tree as nested text, and row() finds any row by
 * id, recursively. The fixture config holds a group whose parent does not exist and a repeated
 * group id, so the tests also cover which groups the tree leaves out. Each scenario wraps one
 * updateConfig call in a fresh ModelSignals spy, and the fatal-mode tester checks every emitted
 * sequence.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>

#include "appstate/app_state.h"
#include "appstate/model_signals.h"
#include "appstate/project_tree_model.h"
#include "support/library_fixture.h"

using namespace LibraryFixture;

namespace {

// The tree as "id[child,child],id", from the model.
QString outline(const QAbstractItemModel& model, const QModelIndex& parent = {}) {
    // Recurses into rows that have children, so the fixture tree renders as "p1[g1[g2],g3],p2".
    QStringList rows;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const auto index = model.index(row, 0, parent);
        auto text = index.data(ProjectTreeModel::IdRole).toString();
        if (model.rowCount(index) > 0)
            text += u'[' + outline(model, index) + u']';
        rows.append(text);
    }
    return rows.join(u',');
}

class ProjectTree : public ::testing::Test {
protected:
    void SetUp() override {
        writeConfig(configWith({
            project("p1", "Jeden",
                {group("g1", "G1"), group("g2", "G2", QStringLiteral("g1"), AIMode::off),
                    group("lost", "Bez rodzica", QStringLiteral("missing")), group("g3", "G3"),
                    group("g1", "Powtórzona", QStringLiteral("g1"))}),
            project("p2", "Dwa"),
        }));
        state = std::make_unique<AppState>();
        model = std::make_unique<ProjectTreeModel>(*state);
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    QModelIndex row(const QString& id) const {
        // Searches the whole tree from the first top-level row for at most one exact id match; no
        // match gives an invalid index.
        const auto found = model->match(model->index(0, 0), ProjectTreeModel::IdRole, id, 1,
            Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? QModelIndex() : found.first();
    }

    std::unique_ptr<AppState> state;
    std::unique_ptr<ProjectTreeModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(ProjectTree, ProjectsCarryTheirGroupsNestedThroughParentIds) {
    EXPECT_EQ(outline(*model), QStringLiteral("p1[g1[g2],g3],p2"))
        << "a group without its parent is left out, a repeated id shows once";
    const auto g2 = row("g2");
    EXPECT_EQ(g2.data().toString(), QStringLiteral("G2"));
    EXPECT_EQ(g2.data(ProjectTreeModel::NavRole).value<Nav>(), Nav::group("g2"));
    EXPECT_EQ(g2.data(ProjectTreeModel::ProjectIdRole).toString(), QStringLiteral("p1"));
    EXPECT_EQ(g2.data(ProjectTreeModel::AIModeRole).value<AIMode>(), AIMode::off);
    // g1 was created without an AI mode, so the role gives an invalid variant rather than a
    // default.
    EXPECT_FALSE(row("g1").data(ProjectTreeModel::AIModeRole).isValid());
    EXPECT_EQ(row("p2").data(ProjectTreeModel::NavRole).value<Nav>(), Nav::project("p2"));
}

TEST_F(ProjectTree, FollowsConfigChangesRowByRow) {
    // Held across all edits below to show that moves keep the row and that reparenting keeps it
    // findable.
    const QPersistentModelIndex g2 = row("g2");
    const auto change = [&](const std::function<void(QList<Project>&)>& edit) {
        state->updateConfig([&](AppConfig& config) { edit(config.projects); });
    };

    {
        const ModelSignals announced(*model);
        // autoProcess is not part of the tree, so the model must stay silent.
        state->updateConfig([](AppConfig& config) { config.autoProcess = false; });
        EXPECT_EQ(announced.total(), 0) << "nothing of the tree changed";
    }
    {
        const ModelSignals announced(*model);
        change([](QList<Project>& projects) {
            projects[0].name = QStringLiteral("Nowa nazwa");
            projects[0].groups->append(group("g4", "G4", QStringLiteral("g1")));
        });
        // The rename is one dataChanged on p1 and the new g4 under g1 is one rowsInserted; nothing
        // else is emitted.
        EXPECT_EQ(announced.changed.count(), 1);
        EXPECT_EQ(announced.inserted.count(), 1);
        EXPECT_EQ(announced.total(), 2);
        EXPECT_EQ(row("p1").data().toString(), QStringLiteral("Nowa nazwa"));
    }
    {
        const ModelSignals announced(*model);
        change([](QList<Project>& projects) { projects.move(0, 1); });
        EXPECT_EQ(outline(*model), QStringLiteral("p2,p1[g1[g2,g4],g3]"));
        // With neither a reset nor a removal, the reorder must be done by moving rows, which keeps
        // g2's persistent index valid.
        EXPECT_EQ(announced.reset.count() + announced.removed.count(), 0);
        EXPECT_EQ(g2.data(ProjectTreeModel::IdRole).toString(), QStringLiteral("g2"))
            << "rows under a moved project are kept";
    }
    {
        const ModelSignals announced(*model);
        // After the earlier move p1 is at index 1, and its groups list is g1, g2, lost, g3, the
        // repeated g1, then g4, so index 1 is g2.
        change([](QList<Project>& projects) {
            (*projects[1].groups)[1].parentId = std::nullopt; // g2 up to the project
            projects.removeFirst();
        });
        // g2 becomes a top-level group of p1 and is listed between g1 and g3, in config order; p2
        // is removed.
        EXPECT_EQ(outline(*model), QStringLiteral("p1[g1[g4],g2,g3]"));
        EXPECT_EQ(announced.reset.count(), 0);
        EXPECT_EQ(row("g2").parent(), row("p1"));
    }
}

} // namespace
