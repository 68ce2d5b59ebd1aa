/*
 * Tests of how AppState loads project state files and manages the per-project update queue. Each
 * test writes the configuration and the state files under the test home and then makes an
 * AppState, which reads them when it is constructed. The tests then call queueStateUpdate,
 * runQueuedIfIdle and rebuildState. They check the queue files through StateStore, the queueCounts
 * map, and the runs that recordRuns captures.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QFileInfo>

#include "appstate/app_state.h"
#include "projectstate/state_store.h"
#include "state_fixture.h"
#include "support/library_fixture.h"

using namespace LibraryFixture;
using namespace StateFixture;

namespace {

TEST(ProjectStatesLoad, ReadsTheFilesOfConfiguredProjectsOnly) {
    writeConfig(configWith({project(QStringLiteral("dom"), QStringLiteral("Dom")),
        project(QStringLiteral("broken"), QStringLiteral("B")),
        project(QStringLiteral("fresh"), QStringLiteral("F")),
        project(QStringLiteral("../dom"), QStringLiteral("Unsafe"))}));
    // Only dom has a state and a proposal that load. broken's files are rejected, ghost is not
    // configured, and "../dom" has no files of its own.
    writeStateFile(QStringLiteral("dom.json"), R"({"summary":"s","areas":[]})");
    writeStateFile(QStringLiteral("dom.proposal.json"), R"({"state":{"budget":5}})");
    writeStateFile(QStringLiteral("dom.queue.json"), R"(["a","b","c"])");
    const QByteArray broken = R"({"areas":[{"id":"a"}]})";
    writeStateFile(QStringLiteral("broken.json"), broken);
    writeStateFile(QStringLiteral("broken.proposal.json"), "{}");
    writeStateFile(QStringLiteral("broken.queue.json"), R"([1,2])");
    writeStateFile(QStringLiteral("ghost.json"), "{}");
    writeStateFile(QStringLiteral("ghost.queue.json"), R"(["x"])");

    AppState state;
    EXPECT_EQ(state.projectStates.states.keys(), QStringList{QStringLiteral("dom")});
    EXPECT_EQ(state.projectStates.states.value(QStringLiteral("dom")).summary, QStringLiteral("s"));
    EXPECT_EQ(state.projectStates.proposals.keys(), QStringList{QStringLiteral("dom")});
    EXPECT_EQ(state.projectStates.proposals.value(QStringLiteral("dom")).state.budget, 5.0);
    const QHash<QString, int> counts{{QStringLiteral("dom"), 3}, {QStringLiteral("broken"), 0},
        {QStringLiteral("fresh"), 0}, {QStringLiteral("../dom"), 0}};
    // Every configured project gets a count, even without a queue file, and broken's queue of
    // numbers counts as 0. ghost gets no count at all.
    EXPECT_EQ(state.projectStates.queueCounts, counts);
    EXPECT_TRUE(state.projectStates.running.isEmpty());
    EXPECT_TRUE(state.projectStates.errors.isEmpty());
    EXPECT_EQ(stateFile(QStringLiteral("broken.json")), broken) << "a broken file stays as it is";
}

TEST(ProjectStatesQueue, OnlyClaudeItemsOfRealProjectsEnter) {
    auto quiet = project(QStringLiteral("quiet"), QStringLiteral("Quiet"));
    quiet.aiMode = AIMode::off;
    writeConfig(configWith({project(QStringLiteral("dom"), QStringLiteral("Dom")), quiet}));
    writeDoneItem(QStringLiteral("claude"), QStringLiteral("dom"), at(9));
    writeDoneItem(QStringLiteral("local"), QStringLiteral("dom"), at(9), AIMode::local);
    // quiet's AI mode is off, so this item inherits off. own-claude, below, overrides it with its
    // own mode.
    writeDoneItem(QStringLiteral("inherits-off"), QStringLiteral("quiet"), at(9));
    writeDoneItem(QStringLiteral("own-claude"), QStringLiteral("quiet"), at(9), AIMode::claude);
    writeDoneItem(QStringLiteral("inbox"), QStringLiteral("_inbox"), at(9));
    AppState state;

    const struct {
        const char* projectId;
        const char* itemId;
    } ignored[] = {
        {"dom", "local"},
        {"quiet", "inherits-off"},
        {"dom", "not-loaded"},
        {"_inbox", "inbox"},
        {"nowhere", "claude"},
    };
    for (const auto& c : ignored)
        state.queueStateUpdate(QString::fromUtf8(c.projectId), QString::fromUtf8(c.itemId));
    EXPECT_FALSE(stateFileExists(QStringLiteral("dom.queue.json")));
    EXPECT_FALSE(stateFileExists(QStringLiteral("quiet.queue.json")));
    EXPECT_EQ(state.projectStates.queueCounts.value(QStringLiteral("dom")), 0);
    // Queueing for an unknown project does not even create a count entry.
    EXPECT_FALSE(state.projectStates.queueCounts.contains(QStringLiteral("nowhere")));

    state.queueStateUpdate(QStringLiteral("quiet"), QStringLiteral("own-claude"));
    // An item's own claude mode outweighs its project's off.
    EXPECT_EQ(StateStore::loadQueue(QStringLiteral("quiet")), QStringList{"own-claude"});
    EXPECT_EQ(state.projectStates.queueCounts.value(QStringLiteral("quiet")), 1);
}

TEST(ProjectStatesQueue, SameItemTwiceAndBrokenQueueFile) {
    writeConfig(configWith({project(QStringLiteral("dom"), QStringLiteral("Dom"))}));
    writeDoneItem(QStringLiteral("a"), QStringLiteral("dom"), at(9));
    writeDoneItem(QStringLiteral("b"), QStringLiteral("dom"), at(10));
    writeStateFile(QStringLiteral("dom.queue.json"), R"({"not":"an array"})");
    AppState state;
    // A queue file that is not an array counts as empty and is replaced on the first add.
    EXPECT_EQ(state.projectStates.queueCounts.value(QStringLiteral("dom")), 0);

    state.queueStateUpdate(QStringLiteral("dom"), QStringLiteral("b"));
    EXPECT_EQ(StateStore::loadQueue(QStringLiteral("dom")), QStringList{"b"});
    writeStateFile(QStringLiteral("dom.queue.json"), R"([ "b" ])");
    state.queueStateUpdate(QStringLiteral("dom"), QStringLiteral("b"));
    // The same item is not added twice, but the file is rewritten in its own indented format.
    EXPECT_EQ(stateFile(QStringLiteral("dom.queue.json")), "[\n  \"b\"\n]")
        << "the queue is written again although nothing was added";
    EXPECT_EQ(state.projectStates.queueCounts.value(QStringLiteral("dom")), 1);
    state.queueStateUpdate(QStringLiteral("dom"), QStringLiteral("a"));
    // New items go to the end in the order they were queued, not by start time: a started before
    // b.
    EXPECT_EQ(StateStore::loadQueue(QStringLiteral("dom")), (QStringList{"b", "a"}));
    EXPECT_EQ(state.projectStates.queueCounts.value(QStringLiteral("dom")), 2);
}

TEST(ProjectStatesRun, QueueIsHandedOverOnlyWhenIdle) {
    writeConfig(configWith({project(QStringLiteral("dom"), QStringLiteral("Dom"))}));
    writeStateFile(QStringLiteral("dom.queue.json"), R"(["b","a"])");
    AppState state;
    // With no update run, runQueuedIfIdle has nothing to hand the queue to.
    state.setStateUpdateRun(nullptr);

    // Without an update run the queue stays.
    state.runQueuedIfIdle(QStringLiteral("dom"));
    EXPECT_EQ(StateStore::loadQueue(QStringLiteral("dom")), (QStringList{"b", "a"}));
    EXPECT_EQ(state.projectStates.queueCounts.value(QStringLiteral("dom")), 2);

    const auto runs = recordRuns(state);
    // Each blocker is set for a single call and then cleared, so the final call runs with neither.
    state.projectStates.proposals.insert(QStringLiteral("dom"), StateProposal{});
    state.runQueuedIfIdle(QStringLiteral("dom"));
    state.projectStates.proposals.clear();
    state.projectStates.running.insert(QStringLiteral("dom"));
    state.runQueuedIfIdle(QStringLiteral("dom"));
    state.projectStates.running.clear();
    EXPECT_TRUE(runs->isEmpty()) << "a pending proposal or a running update blocks the queue";
    EXPECT_EQ(StateStore::loadQueue(QStringLiteral("dom")), (QStringList{"b", "a"}));
    EXPECT_EQ(state.projectStates.queueCounts.value(QStringLiteral("dom")), 2);

    state.runQueuedIfIdle(QStringLiteral("dom"));
    ASSERT_EQ(runs->size(), 1);
    EXPECT_EQ(runs->at(0).projectId, QStringLiteral("dom"));
    EXPECT_EQ(runs->at(0).itemIds, (QStringList{"b", "a"}));
    EXPECT_FALSE(runs->at(0).rebuild);
    // The queue is handed over in file order, with rebuild false, and both its file and its count
    // are cleared.
    EXPECT_FALSE(stateFileExists(QStringLiteral("dom.queue.json")));
    EXPECT_EQ(state.projectStates.queueCounts.value(QStringLiteral("dom")), 0);

    // An empty or missing queue changes nothing, not even the count.
    state.projectStates.queueCounts.insert(QStringLiteral("dom"), 7);
    state.runQueuedIfIdle(QStringLiteral("dom"));
    writeStateFile(QStringLiteral("dom.queue.json"), "[]");
    state.runQueuedIfIdle(QStringLiteral("dom"));
    EXPECT_EQ(runs->size(), 1);
    EXPECT_EQ(state.projectStates.queueCounts.value(QStringLiteral("dom")), 7);
    EXPECT_EQ(stateFile(QStringLiteral("dom.queue.json")), "[]");
}

// Rebuilding takes done items whose mode resolves to claude, and it skips local items, empty
// results, items in an off group and unprocessed items.
TEST(ProjectStatesRebuild, TakesQualifyingItemsOldestFirst) {
    auto dom = project(QStringLiteral("dom"), QStringLiteral("Dom"),
        {group(QStringLiteral("g-off"), QStringLiteral("G"), std::nullopt, AIMode::off)});
    writeConfig(configWith({dom, project(QStringLiteral("other"), QStringLiteral("O"))}));
    writeDoneItem(QStringLiteral("late"), QStringLiteral("dom"), at(12));
    writeDoneItem(QStringLiteral("early-b"), QStringLiteral("dom"), at(8));
    writeDoneItem(QStringLiteral("early-a"), QStringLiteral("dom"), at(8));
    writeDoneItem(QStringLiteral("middle"), QStringLiteral("dom"), at(10), AIMode::claude);
    writeDoneItem(QStringLiteral("empty"), QStringLiteral("dom"), at(9), std::nullopt, true);
    writeDoneItem(QStringLiteral("local"), QStringLiteral("dom"), at(9), AIMode::local);
    writeDoneItem(QStringLiteral("elsewhere"), QStringLiteral("other"), at(9));
    writeItem(
        QStringLiteral("in-off-group"), QStringLiteral("dom"), QStringLiteral("g-off"), at(9));
    writeStatus(QStringLiteral("in-off-group"), "done");
    writeItem(QStringLiteral("unprocessed"), QStringLiteral("dom"), std::nullopt, at(9));
    writeStateFile(QStringLiteral("dom.queue.json"), R"(["late"])");
    writeStateFile(QStringLiteral("dom.proposal.json"), R"({"state":{}})");
    AppState state;
    ASSERT_TRUE(state.projectStates.proposals.contains(QStringLiteral("dom")));
    const auto runs = recordRuns(state);

    state.rebuildState(QStringLiteral("dom"));
    ASSERT_EQ(runs->size(), 1);
    // Same start time: the item list's order (folders by name) is kept.
    EXPECT_EQ(runs->at(0).itemIds, (QStringList{"early-a", "early-b", "middle", "late"}));
    EXPECT_TRUE(runs->at(0).rebuild);
    EXPECT_EQ(state.projectStates.queueCounts.value(QStringLiteral("dom")), 0);
    EXPECT_FALSE(stateFileExists(QStringLiteral("dom.queue.json")));
    // A rebuild drops both the pending proposal and the queue.
    EXPECT_FALSE(state.projectStates.proposals.contains(QStringLiteral("dom")));
    EXPECT_FALSE(stateFileExists(QStringLiteral("dom.proposal.json")));
}

TEST(ProjectStatesRebuild, WithoutQualifyingItemsOrARunNothingIsDropped) {
    writeConfig(configWith({project(QStringLiteral("dom"), QStringLiteral("Dom")),
        project(QStringLiteral("bare"), QStringLiteral("B"))}));
    writeDoneItem(QStringLiteral("ok"), QStringLiteral("dom"), at(9));
    writeDoneItem(QStringLiteral("empty"), QStringLiteral("bare"), at(9), std::nullopt, true);
    writeDoneItem(QStringLiteral("local"), QStringLiteral("bare"), at(9), AIMode::local);
    for (const auto* id : {"dom", "bare"}) {
        writeStateFile(QString::fromUtf8(id) + QStringLiteral(".queue.json"), R"(["q"])");
        writeStateFile(QString::fromUtf8(id) + QStringLiteral(".proposal.json"), R"({"state":{}})");
    }
    AppState state;
    state.setStateUpdateRun(nullptr);

    // Each rebuild here stops before dropping anything: dom has no update run, and bare has no
    // qualifying item.
    state.rebuildState(QStringLiteral("dom")); // no update run available
    const auto runs = recordRuns(state);
    state.rebuildState(QStringLiteral("bare")); // nothing qualifies
    EXPECT_TRUE(runs->isEmpty());
    for (const auto* id : {"dom", "bare"}) {
        const auto projectId = QString::fromUtf8(id);
        // The queue and proposal of both projects survive in memory and on disk.
        EXPECT_TRUE(state.projectStates.proposals.contains(projectId)) << id;
        EXPECT_EQ(state.projectStates.queueCounts.value(projectId), 1);
        EXPECT_TRUE(stateFileExists(projectId + QStringLiteral(".proposal.json")));
        EXPECT_EQ(StateStore::loadQueue(projectId), QStringList{"q"});
    }
}

} // namespace
