/*
 * Tests how AppState handles a pending state proposal and related project state actions: accept,
 * reject, retry, ticking a commitment, opening a source, and the list of jobs in progress. Each
 * test writes config, state files and items to disk first, then builds a fresh AppState that loads
 * them. It calls one action and checks both the in-memory projectStates and what StateStore reads
 * back from disk.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>

#include "appstate/app_state.h"
#include "projectstate/state_store.h"
#include "state_fixture.h"
#include "support/library_fixture.h"

using namespace LibraryFixture;
using namespace StateFixture;

namespace {

const QString dom = QStringLiteral("dom");

TEST(ProjectStateAnswers, AcceptWritesTheStateBeforeTheProposalGoes) {
    writeConfig(configWith({project(dom, QStringLiteral("Dom"))}));
    writeStateFile(QStringLiteral("dom.proposal.json"),
        R"({"changes":[{"text":"t"}],"state":{"summary":"nowy","updatedAt":"wczoraj"}})");
    writeStateFile(QStringLiteral("dom.queue.json"), R"(["q"])");
    AppState state;
    QSignalSpy errors(&state, &AppState::errorShown);

    // A folder where the state file belongs: the write fails, the proposal stays.
    QDir().mkpath(*StateStore::stateURL(dom));
    // The error message must name the state path that could not be written.
    state.acceptProposal(dom);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().first().toString().contains(*StateStore::stateURL(dom)));
    EXPECT_TRUE(state.projectStates.proposals.contains(dom));
    EXPECT_TRUE(stateFileExists(QStringLiteral("dom.proposal.json")));
    EXPECT_FALSE(state.projectStates.states.contains(dom));

    // With the folder removed, the same accept succeeds. The state is saved, the proposal and its
    // file are gone, and the pending queue does not start a run.
    QDir().rmdir(*StateStore::stateURL(dom));
    state.acceptProposal(dom);
    ProjectState expected;
    expected.summary = QStringLiteral("nowy");
    expected.updatedAt = QStringLiteral("wczoraj");
    EXPECT_EQ(StateStore::loadState(dom), expected);
    EXPECT_EQ(state.projectStates.states.value(dom), expected);
    EXPECT_FALSE(state.projectStates.proposals.contains(dom));
    EXPECT_FALSE(stateFileExists(QStringLiteral("dom.proposal.json")));
    EXPECT_EQ(StateStore::loadQueue(dom), QStringList{"q"}) << "no new run starts";
    EXPECT_TRUE(state.projectStates.running.isEmpty());

    state.acceptProposal(dom); // nothing left to accept
    // The error count stays at one, so a missing proposal is ignored silently.
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(StateStore::loadState(dom), expected);
}

TEST(ProjectStateAnswers, RejectDropsTheProposalAndItsFile) {
    writeConfig(configWith({project(dom, QStringLiteral("Dom"))}));
    writeStateFile(QStringLiteral("dom.json"), R"({"summary":"stary"})");
    writeStateFile(QStringLiteral("dom.proposal.json"), R"({"state":{"summary":"nowy"}})");
    AppState state;
    // Only the proposal is dropped, and the existing state file stays as it was.
    state.rejectProposal(dom);
    state.rejectProposal(dom); // no proposal: nothing happens
    EXPECT_FALSE(state.projectStates.proposals.contains(dom));
    EXPECT_FALSE(stateFileExists(QStringLiteral("dom.proposal.json")));
    EXPECT_EQ(state.projectStates.states.value(dom).summary, QStringLiteral("stary"));
}

TEST(ProjectStateAnswers, RetryRebuildsWithoutAStateElseDrainsTheQueue) {
    writeConfig(configWith({project(dom, QStringLiteral("Dom")),
        project(QStringLiteral("nowy"), QStringLiteral("Nowy"))}));
    writeStateFile(QStringLiteral("dom.json"), "{}");
    // A done item in project nowy, which has no state file, is what a rebuild must read.
    writeDoneItem(QStringLiteral("x"), QStringLiteral("nowy"), at(9));
    AppState state;
    // runs collects each requested update run with its item ids and rebuild flag.
    const auto runs = recordRuns(state);
    state.projectStates.errors.insert(dom, QStringLiteral("błąd"));
    state.projectStates.errors.insert(QStringLiteral("nowy"), QStringLiteral("błąd"));

    state.retryState(dom); // a state and an empty queue: only the error goes
    EXPECT_FALSE(state.projectStates.errors.contains(dom));
    EXPECT_TRUE(runs->isEmpty());

    // nowy has no state, so retry rebuilds it from its done items instead of draining a queue.
    state.retryState(QStringLiteral("nowy"));
    EXPECT_FALSE(state.projectStates.errors.contains(QStringLiteral("nowy")));
    ASSERT_EQ(runs->size(), 1);
    EXPECT_EQ(runs->at(0).itemIds, QStringList{"x"});
    EXPECT_TRUE(runs->at(0).rebuild);
}

TEST(ProjectStateAnswers, TickingFlipsTheFirstCommitmentOfThatId) {
    writeConfig(configWith({project(dom, QStringLiteral("Dom"))}));
    // Two commitments share c1. The extra key is not part of the record and disappears with the
    // first save.
    writeStateFile(QStringLiteral("dom.json"), R"({"commitments":[
        {"id":"c1","what":"Wycena","extra":1},
        {"id":"c1","what":"Drugi"},
        {"id":"c2","what":"Gotowe","done":true}]})");
    AppState state;
    const auto done
        = [&](int index) { return StateStore::loadState(dom)->commitments->at(index).done; };

    state.toggleCommitment(QStringLiteral("c1"), dom);
    EXPECT_EQ(done(0), true);
    EXPECT_EQ(done(1), std::nullopt) << "only the first of a shared id";
    EXPECT_FALSE(stateFile(QStringLiteral("dom.json")).contains("extra"));
    state.toggleCommitment(QStringLiteral("c1"), dom);
    EXPECT_EQ(done(0), false) << "written as false, not left out";
    state.toggleCommitment(QStringLiteral("c2"), dom);
    EXPECT_EQ(done(2), false);
    // After every toggle, the in-memory state matches what was saved.
    EXPECT_EQ(state.projectStates.states.value(dom), *StateStore::loadState(dom));

    // An unknown commitment id, or a project without a state, must leave the file byte for byte
    // unchanged.
    const auto before = stateFile(QStringLiteral("dom.json"));
    state.toggleCommitment(QStringLiteral("missing"), dom);
    state.toggleCommitment(QStringLiteral("c1"), QStringLiteral("no-state"));
    EXPECT_EQ(stateFile(QStringLiteral("dom.json")), before);
}

TEST(ProjectStateAnswers, OpenSourceOnlyForLoadedItems) {
    writeConfig(configWith({project(dom, QStringLiteral("Dom"))}));
    writeItem(QStringLiteral("a"), dom);
    AppState state;
    // An item id that is not loaded and a source without an item id both leave navigation at home.
    // Only a loaded item opens.
    state.openSource({QStringLiteral("gone"), QStringLiteral("x")});
    state.openSource({std::nullopt, QStringLiteral("x")});
    EXPECT_EQ(state.nav, Nav::home());
    state.openSource({QStringLiteral("a"), std::nullopt});
    EXPECT_EQ(state.nav, Nav::item(QStringLiteral("a")));
}

TEST(ProjectStateActivities, ListsEveryJobInProgress) {
    writeConfig(configWith({project(dom, QStringLiteral("Dom"))}));
    writeItem(QStringLiteral("t1"), dom, std::nullopt, at(9),
        [](SessionMeta& meta) { meta.title = QStringLiteral("Rozmowa"); });
    writeItem(QStringLiteral("r1"), dom, std::nullopt, at(8),
        [](SessionMeta& meta) { meta.title = QStringLiteral("Gotowy"); });
    writeStatus(QStringLiteral("r1"), "ready");
    AppState state;
    // Only r1 has the ready status.
    EXPECT_EQ(state.readyCount(), 1);
    // Only a running script makes an item's status "transcribing".
    ASSERT_EQ(state.sessions.first().id, QStringLiteral("t1"));
    state.sessions.first().status = SessionStatus::transcribing;

    // A state update for a project missing from the config is still listed, with the raw id as its
    // detail.
    state.projectStates.running = {QStringLiteral("deleted")};
    state.processing.translating = {QStringLiteral("t1:en")};
    state.integrations.figmaSyncing = {dom};
    // Of the two asks, only the one flagged as running is listed, and it has no navigation target.
    state.processing.asks.insert(QStringLiteral("home"), {QStringLiteral("Co nowego?"), {}, true});
    state.processing.asks.insert(QStringLiteral("done"), {QStringLiteral("Stare"), {}, false});

    // Jobs are listed by kind in this order: transcriptions, state updates, translations,
    // figmaSyncing entries, then asks. Each id is prefixed by a letter for its kind. A translation
    // key is item:language, and its detail is the item title without the project name.
    const QList<Activity> expected{
        {QStringLiteral("it1"), QStringLiteral("waveform"),
            QStringLiteral("Transkrypcja (lokalnie)"), QStringLiteral("Rozmowa · Dom"),
            Nav::item(QStringLiteral("t1"))},
        {QStringLiteral("sdeleted"), QStringLiteral("square.stack.3d.up"),
            QStringLiteral("Claude aktualizuje stan tematu"), QStringLiteral("deleted"),
            Nav::project(QStringLiteral("deleted"))},
        {QStringLiteral("tt1:en"), QStringLiteral("character.bubble"),
            QStringLiteral("Claude tłumaczy transkrypcję"), QStringLiteral("Rozmowa"),
            Nav::item(QStringLiteral("t1"))},
        {QStringLiteral("fdom"), QStringLiteral("square.and.arrow.down.on.square"),
            QStringLiteral("Pobieram ekrany z Figmy"), QStringLiteral("Dom"), Nav::project(dom)},
        {QStringLiteral("ahome"), QStringLiteral("bubble.left.and.text.bubble.right"),
            QStringLiteral("Claude odpowiada na pytanie"), QStringLiteral("Co nowego?"),
            std::nullopt},
    };
    EXPECT_EQ(state.activities(), expected);

    // A key without a colon names the item by the whole key.
    state.processing.translating = {QStringLiteral("gone")};
    const auto translations = state.activities();
    // Finds the translation entry by its t prefix.
    const auto translation = std::find_if(translations.cbegin(), translations.cend(),
        [](const Activity& job) { return job.id.startsWith(u't'); });
    ASSERT_NE(translation, translations.cend());
    EXPECT_EQ(translation->detail, QStringLiteral("gone"));
    EXPECT_EQ(translation->nav, Nav::item(QStringLiteral("gone")));
}

} // namespace
