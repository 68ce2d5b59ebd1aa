/*
 * Drives ProjectStateSection through a first build of a project state: a library with two finished
 * items, a click on the build button, the wait for the run, review of the proposal, and
 * acceptance. A command installed in place of Claude Code sleeps briefly and then writes the
 * prepared proposal. The test follows progress through AppState's set of running builds and the
 * section's visible children, and grabs the section at each stage into one snapshot sheet. The
 * accepted state on screen must equal what StateStore loads from disk.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include "appstate/app_state.h"
#include "look/ghost_button.h"
#include "look/text_button.h"
#include "processing/pipeline_runner.h"
#include "projectstate/state_store.h"
#include "projectstate/views/project_state_content.h"
#include "projectstate/views/project_state_section.h"
#include "projectstate/views/proposal_review.h"
#include "state_fixture.h"
#include "support/library_fixture.h"
#include "support/snapshot.h"
#include "support/stand_in_programs.h"

using namespace LibraryFixture;
using namespace StateFixture;
using namespace StandInPrograms;

namespace {

// Returns the first GhostButton under root with this title that would be visible were root shown,
// so hidden buttons with the same title are skipped; nullptr when there is none.
GhostButton* buttonTitled(QWidget* root, const QString& title) {
    for (auto* button : root->findChildren<GhostButton*>()) {
        if (button->title() == title && button->isVisibleTo(root))
            return button;
    }
    return nullptr;
}

// The whole road of a first state through the view, with Claude Code standing in: build,
// running, the proposal for review, accepting it, the new state on screen.
TEST(StateViewFlow, BuildShowsRunningThenTheProposalAndAcceptingShowsTheNewState) {
    Snapshot::useTheme();
    writeDomLibrary(QStringLiteral("claude"));
    // Two items, both marked done, so the empty prompt counts two analysed materials.
    for (const auto& [id, title] :
        {std::pair{"a", "Oferta glazurnika"}, std::pair{"b", "Telefon z hydraulikiem"}}) {
        writeItem(QString::fromLatin1(id), kDom, std::nullopt, at(9),
            [title](SessionMeta& meta) { meta.title = QString::fromUtf8(title); });
        writeStatus(QString::fromLatin1(id), "done");
    }
    // The 0.3 s sleep keeps the run going long enough for the running line to be checked right
    // after the click.
    installClaudeRunning("sleep 0.3\n" + writesProposal);
    // Two changes and a new state whose summary is checked once the proposal is accepted.
    answerProposal(R"({"changes":[
        {"type":"decision","text":"Płytki: gres 60×60."},
        {"type":"commitment","text":"Hydraulik przyjdzie we wtorek."}],
        "state":{"summary":"Łazienka w remoncie: płytki wybrane, hydraulik umówiony.",
                 "decisions":[{"id":"d1","text":"Płytki: gres 60×60."}],
                 "updatedAt":"2024-03-02"}})");

    AppState state;
    state.resources().setPath(resourceFolder());
    ProjectStateSection section(state, kDom);
    // On screen, as on the page: parts that appear lay themselves out at once.
    section.show();
    Snapshot::Sheet sheet;
    sheet.add("before", Snapshot::grabAt(&section, 900));
    ASSERT_TRUE(section.emptyPromptText().startsWith("Masz 2 przeanalizowane materiały."));

    auto* build = buttonTitled(&section, QStringLiteral("Zbuduj stan tematu"));
    ASSERT_NE(build, nullptr);
    build->click();
    EXPECT_TRUE(section.runningLine()->isVisibleTo(&section));
    EXPECT_FALSE(section.emptyPrompt()->isVisibleTo(&section));
    sheet.add("running", Snapshot::grabAt(&section, 900));

    // Waits up to 20 s until no build is listed as running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.projectStates.running.isEmpty(); }, 20000));
    EXPECT_FALSE(section.runningLine()->isVisibleTo(&section));
    EXPECT_FALSE(section.errorLine()->isVisibleTo(&section)) << section.errorText().toStdString();
    auto* review = section.proposalReview();
    ASSERT_TRUE(review->isVisibleTo(&section));
    // The count is the number of changes in the proposal, 2.
    EXPECT_EQ(review->countText(), "2");
    EXPECT_EQ(review->changeTexts(),
        (QStringList{"Płytki: gres 60×60.", "Hydraulik przyjdzie we wtorek."}));
    // The based-on line lists both items' titles, in the order a, b.
    EXPECT_EQ(review->basedOnText(), "Na podstawie: Oferta glazurnika, Telefon z hydraulikiem");
    EXPECT_FALSE(section.content()->isVisibleTo(&section)) << "the state waits for the user";
    sheet.add("proposal", Snapshot::grabAt(&section, 900));

    auto* accept = buttonTitled(review, QStringLiteral("Zatwierdź"));
    ASSERT_NE(accept, nullptr);
    accept->click();
    // Objects released with deleteLater while accepting are destroyed before visibility is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(review->isVisibleTo(&section));
    ASSERT_TRUE(section.content()->isVisibleTo(&section));
    ASSERT_TRUE(section.content()->shownState().has_value());
    EXPECT_EQ(section.content()->shownState()->summary,
        "Łazienka w remoncie: płytki wybrane, hydraulik umówiony.");
    // The state on screen is the one that was saved for the project.
    EXPECT_EQ(StateStore::loadState(kDom), section.content()->shownState());
    EXPECT_TRUE(section.rebuildButton()->isVisibleTo(&section));
    sheet.add("accepted", Snapshot::grabAt(&section, 900));
    sheet.save("state_view_flow");
}

} // namespace
