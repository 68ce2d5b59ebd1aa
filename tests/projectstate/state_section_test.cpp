/*
 * Checks the project-state section of the interface and the helpers behind it. These cover the
 * marks for change types, the queue sentence in each language, the based-on line and the folding
 * of the proposal's change list. They also cover which parts show for each mix of state, run and
 * proposal, the error line with its retry, the empty prompt's count of finished items, and a
 * snapshot sheet. publish stands in for a finished update: it resets the project's entries in
 * projectStates and emits projectStatesChanged, which the section follows.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "appstate/app_state.h"
#include "look/ghost_button.h"
#include "look/section_title.h"
#include "look/text_button.h"
#include "projectstate/state_store.h"
#include "projectstate/views/project_state_content.h"
#include "projectstate/views/project_state_section.h"
#include "projectstate/views/proposal_review.h"
#include "state_fixture.h"
#include "support/interface_language.h"
#include "support/library_fixture.h"
#include "support/snapshot.h"

using namespace LibraryFixture;
using namespace StateFixture;

namespace {

// Numbered decision changes, from Zmiana 1 up to the count.
QList<StateProposal::Change> changes(int count) {
    QList<StateProposal::Change> list;
    for (int i = 1; i <= count; ++i)
        list.append({QStringLiteral("decision"), QStringLiteral("Zmiana %1").arg(i)});
    return list;
}

ProjectState summaryState(const QString& summary) {
    ProjectState s;
    s.summary = summary;
    return s;
}

class StateSectionTest : public ::testing::Test {
protected:
    // Sets the snapshot theme before any widget is built, then writes the library holding the dom
    // project.
    void SetUp() override {
        Snapshot::useTheme();
        writeDomLibrary();
    }

    // Publishes the project's part of the state as a finished update would.
    static void publish(AppState& state, const std::optional<ProjectState>& current,
        const std::optional<StateProposal>& proposal, bool running = false,
        const std::optional<QString>& error = std::nullopt, int queued = 0) {
        // Every entry of the project is removed first, so nothing from an earlier publish lingers.
        // queueCounts is always overwritten, with 0 unless a count is given. The signal goes out
        // only after all maps are set.
        auto& s = state.projectStates;
        s.states.remove(kDom);
        s.proposals.remove(kDom);
        s.running.remove(kDom);
        s.errors.remove(kDom);
        if (current)
            s.states.insert(kDom, *current);
        if (proposal)
            s.proposals.insert(kDom, *proposal);
        if (running)
            s.running.insert(kDom);
        if (error)
            s.errors.insert(kDom, *error);
        s.queueCounts.insert(kDom, queued);
        emit state.projectStatesChanged();
    }

    // isVisibleTo is relative to the section, so parts can be checked without showing a window.
    static bool shown(const ProjectStateSection& section, const QWidget* part) {
        return part->isVisibleTo(&section);
    }
};

// Marks match only the exact lowercase type. Decision with a capital, an empty type and an absent
// one all fall back to the bullet.
TEST(ProposalMarks, EachTypeHasItsMarkAndEverythingElseABullet) {
    const std::pair<std::optional<QString>, QString> cases[] = {
        {QStringLiteral("decision"), QStringLiteral("✓")},
        {QStringLiteral("commitment"), QStringLiteral("→")},
        {QStringLiteral("cost"), QStringLiteral("zł")},
        {QStringLiteral("conflict"), QStringLiteral("!")},
        {QStringLiteral("question"), QStringLiteral("?")},
        {QStringLiteral("person"), QStringLiteral("@")},
        {QStringLiteral("Decision"), QStringLiteral("•")},
        {QStringLiteral(""), QStringLiteral("•")},
        {std::nullopt, QStringLiteral("•")},
    };
    for (const auto& [type, mark] : cases)
        EXPECT_EQ(ProposalReview::mark(type), mark) << type.value_or("(absent)").toStdString();
}

// Polish takes three forms: 1 is singular, 2 and 22 share one plural, and 5 and 12 take the
// genitive plural. So 12 does not follow its last digit while 22 does. English keeps the singular
// for 1 only. Each InterfaceLanguage sets the language for its scope, and the inner block ends the
// Polish one before the English one is made.
TEST(QueueBanner, CountTakesItsFormInEachLanguage) {
    const struct {
        int count;
        const char* polish;
        const char* english;
    } cases[] = {
        {1, "1 nowy materiał od ostatniej aktualizacji stanu.",
            "1 new item since the last state update."},
        {2, "2 nowe materiały od ostatniej aktualizacji stanu.",
            "2 new items since the last state update."},
        {5, "5 nowych materiałów od ostatniej aktualizacji stanu.",
            "5 new items since the last state update."},
        {12, "12 nowych materiałów od ostatniej aktualizacji stanu.",
            "12 new items since the last state update."},
        {22, "22 nowe materiały od ostatniej aktualizacji stanu.",
            "22 new items since the last state update."},
    };
    for (const auto& c : cases) {
        {
            const InterfaceLanguage shown("pl");
            EXPECT_EQ(ProjectStateSection::queueSentence(c.count), QString::fromUtf8(c.polish));
        }
        const InterfaceLanguage shown("en");
        EXPECT_EQ(ProjectStateSection::queueSentence(c.count), QString::fromUtf8(c.english));
    }
}

// Up to four loaded titles are named in queue order. The count after them is the number of ids
// beyond four, not the number left unnamed: x1, i1, x2, i2, x3, i3 names three titles and still
// says 2 others. A lone unknown id leaves the line with no titles and no count.
TEST_F(StateSectionTest, BasedOnNamesFourLoadedTitlesAndCountsTheRestById) {
    for (int i = 1; i <= 6; ++i) {
        writeItem(QStringLiteral("i%1").arg(i), kDom, std::nullopt, at(i),
            [i](SessionMeta& meta) { meta.title = QStringLiteral("Tytuł %1").arg(i); });
    }
    AppState state;
    const struct {
        QStringList ids;
        QString line;
    } cases[] = {
        {{"i1", "i2", "i3", "i4"}, "Na podstawie: Tytuł 1, Tytuł 2, Tytuł 3, Tytuł 4"},
        {{"i1", "i2", "i3", "i4", "i5", "i6"},
            "Na podstawie: Tytuł 1, Tytuł 2, Tytuł 3, Tytuł 4 i 2 innych"},
        {{"x1", "i1", "x2", "i2", "x3", "i3"},
            "Na podstawie: Tytuł 1, Tytuł 2, Tytuł 3 i 2 innych"},
        {{"gone"}, "Na podstawie: "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProposalReview::basedOnLine(state, c.ids), c.line)
            << c.ids.join(',').toStdString();
}

// Up to six changes are listed; a seventh brings the toggle with the full count. These proposals
// carry no basedOn, so no based-on text shows.
TEST_F(StateSectionTest, ReviewFoldsAfterSixChangesAndKeepsUnfoldingForTheNextProposal) {
    AppState state;
    ProjectStateSection section(state, kDom);
    auto* review = section.proposalReview();
    const struct {
        int count;
        qsizetype listed;
        std::optional<QString> toggle;
    } cases[] = {
        {0, 0, std::nullopt},
        {6, 6, std::nullopt},
        {7, 6, QStringLiteral("Pokaż wszystkie (7)")},
    };
    for (const auto& c : cases) {
        StateProposal proposal;
        if (c.count > 0)
            proposal.changes = changes(c.count);
        publish(state, std::nullopt, proposal);
        EXPECT_TRUE(shown(section, review)) << c.count;
        EXPECT_EQ(review->countText(), QString::number(c.count));
        EXPECT_EQ(review->changeTexts().size(), c.listed) << c.count;
        EXPECT_EQ(review->toggleText(), c.toggle) << c.count;
        EXPECT_EQ(review->basedOnText(), std::nullopt);
    }

    // The first text button is the toggle. Clicking it lists all seven and turns the toggle into
    // Zwiń, while the count stays 7.
    review->findChildren<TextButton*>().first()->click();
    EXPECT_EQ(review->changeTexts().size(), 7);
    EXPECT_EQ(review->toggleText(), QStringLiteral("Zwiń"));
    EXPECT_EQ(review->countText(), QStringLiteral("7"));

    // The next proposal of the project arrives while the view stays: still unfolded.
    StateProposal next;
    next.changes = changes(9);
    publish(state, std::nullopt, next);
    // A new publish rebuilds the list from the new proposal but keeps the unfolded choice, so all
    // nine show.
    EXPECT_TRUE(review->showsAllChanges());
    EXPECT_EQ(review->changeTexts().size(), 9);
}

// The table shows the rules. The rebuild button needs a state and no run, the running line follows
// the run, and the review follows a pending proposal. The content follows the state, the queue
// banner needs a state with neither run nor proposal, and the empty prompt needs none of the
// three.
TEST_F(StateSectionTest, WhatShowsUnderTheHeaderFollowsStateRunAndProposal) {
    AppState state;
    ProjectStateSection section(state, kDom);
    StateProposal proposal;
    proposal.changes = changes(1);
    const auto current = summaryState(QStringLiteral("Stan"));
    const struct {
        bool hasState, running, pending;
        bool rebuild, runningLine, review, banner, content, prompt;
    } cases[] = {
        {false, false, false, false, false, false, false, false, true},
        {false, true, false, false, true, false, false, false, false},
        {false, false, true, false, false, true, false, false, false},
        {false, true, true, false, true, true, false, false, false},
        {true, false, false, true, false, false, true, true, false},
        {true, true, false, false, true, false, false, true, false},
        {true, true, true, false, true, true, false, true, false},
        {true, false, true, true, false, true, false, true, false},
    };
    for (const auto& c : cases) {
        const auto label = QStringLiteral("state %1 running %2 proposal %3")
                               .arg(c.hasState)
                               .arg(c.running)
                               .arg(c.pending)
                               .toStdString();
        // The queue count is 3 in every case, so the banner's text can be checked at the end. No
        // error is published, so the error line stays hidden.
        publish(state, c.hasState ? std::optional(current) : std::nullopt,
            c.pending ? std::optional(proposal) : std::nullopt, c.running, std::nullopt, 3);
        EXPECT_EQ(shown(section, section.rebuildButton()), c.rebuild) << label;
        EXPECT_EQ(shown(section, section.runningLine()), c.runningLine) << label;
        EXPECT_EQ(shown(section, section.proposalReview()), c.review) << label;
        EXPECT_EQ(shown(section, section.queueBanner()), c.banner) << label;
        EXPECT_EQ(shown(section, section.content()), c.content) << label;
        EXPECT_EQ(shown(section, section.emptyPrompt()), c.prompt) << label;
        EXPECT_FALSE(shown(section, section.errorLine())) << label;
    }
    EXPECT_EQ(section.queueBannerText(), "3 nowe materiały od ostatniej aktualizacji stanu.");
}

TEST_F(StateSectionTest, ErrorLineStandsBetweenTheRunningLineAndTheProposalAndRetries) {
    writeDoneItem(QStringLiteral("d1"), kDom, at(10));
    AppState state;
    // recordRuns collects the runs the section requests, so the retry's effect can be checked.
    auto runs = recordRuns(state);
    ProjectStateSection section(state, kDom);
    StateProposal proposal;
    // The error is published together with a running line and a proposal, so its place between
    // them can be checked.
    publish(state, std::nullopt, proposal, true, QStringLiteral("Claude <b>nie</b> odpowiedział"));

    ASSERT_TRUE(shown(section, section.errorLine()));
    EXPECT_EQ(section.errorText(), "Claude <b>nie</b> odpowiedział") << "shown as stored";
    // Maps each part's top-left corner into the section's coordinates; the grab at width 800 lays
    // the section out before they are read.
    const auto y = [&](QWidget* part) { return part->mapTo(&section, QPoint()).y(); };
    Snapshot::grabAt(&section, 800);
    EXPECT_LT(y(section.runningLine()), y(section.errorLine()));
    EXPECT_LT(y(section.errorLine()), y(section.proposalReview()));

    // "Ponów" clears the error and, without a state, rebuilds.
    publish(state, std::nullopt, std::nullopt, false, QStringLiteral("Błąd"));
    section.errorLine()->findChild<GhostButton*>()->click();
    EXPECT_FALSE(state.projectStates.errors.contains(kDom));
    // The click requests exactly one run.
    ASSERT_EQ(runs->size(), 1);
    EXPECT_TRUE(runs->first().rebuild);
}

TEST_F(StateSectionTest, EmptyPromptCountsOnlyFinishedItemsOfTheProject) {
    // An empty status writes no status file, as for raw.
    const auto write = [](const QString& id, const QString& projectId, const QByteArray& status) {
        writeItem(id, projectId);
        if (!status.isEmpty())
            writeStatus(id, status);
    };
    // Statuses other than done do not count; neither do items of other projects.
    write("busy", kDom, "transcribing");
    write("failed", kDom, "error");
    write("raw", kDom, "");
    write("elsewhere", "_inbox", "done");
    AppState state;
    ProjectStateSection section(state, kDom);
    // With nothing counted, the prompt asks for materials and the build button stays hidden.
    EXPECT_TRUE(section.emptyPromptText().startsWith("Dodaj materiały"));
    EXPECT_FALSE(shown(section, section.buildButton()));

    for (const auto* id : {"d1", "d2", "d3"})
        writeDoneItem(QString::fromLatin1(id), kDom, at(10));
    // Once the state reloads its sessions, the section counts the three new done items, and the
    // prompt uses the plural form for three.
    state.reloadSessions();
    EXPECT_EQ(section.analysedCount(), 3);
    EXPECT_TRUE(section.emptyPromptText().startsWith("Masz 3 przeanalizowane materiały."));
    EXPECT_TRUE(shown(section, section.buildButton()));
    EXPECT_EQ(section.buildButton()->title(), "Zbuduj stan tematu");
}

// Builds a sheet of four grabs at width 900, one per published state. basedOn lists six ids while
// only five items exist, and the changes cover each typed mark plus one without a type. Each
// section is made after its publish, inside add, so it starts from that state.
TEST_F(StateSectionTest, SnapshotWithStateProposalErrorAndQueue) {
    for (int i = 1; i <= 5; ++i) {
        writeItem(QStringLiteral("i%1").arg(i), kDom, std::nullopt, at(i), [i](SessionMeta& meta) {
            meta.title = QStringLiteral("Rozmowa z wykonawcą %1").arg(i);
        });
    }
    AppState state;
    ProjectState current = summaryState(
        QStringLiteral("Remont łazienki w toku: płytki wybrane, hydraulik umówiony na wtorek."));
    current.openQuestions = QStringList{"Kto odbiera armaturę?"};
    current.updatedAt = QStringLiteral("2024-05-02");
    StateProposal proposal;
    proposal.basedOn = QStringList{"i1", "i2", "i3", "i4", "i5", "i6"};
    proposal.changes = QList<StateProposal::Change>{
        {QStringLiteral("decision"), QStringLiteral("Płytki: gres 60×60 w kolorze grafitu.")},
        {QStringLiteral("commitment"), QStringLiteral("Hydraulik przyjdzie we wtorek o 8:00.")},
        {QStringLiteral("cost"), QStringLiteral("Armatura: 4 200 zł (zaakceptowane).")},
        {QStringLiteral("conflict"), QStringLiteral("Dwa różne terminy dostawy płytek.")},
        {QStringLiteral("question"), QStringLiteral("Czy wanna zostaje?")},
        {QStringLiteral("person"), QStringLiteral("Nowa osoba: Pan Zenon, glazurnik.")},
        {std::nullopt, QStringLiteral("Podsumowanie uzupełnione.")},
    };
    proposal.state = current;
    Snapshot::Sheet sheet;
    const auto add = [&](const QString& label) {
        ProjectStateSection section(state, kDom);
        sheet.add(label, Snapshot::grabAt(&section, 900));
    };
    publish(
        state, current, proposal, false, QStringLiteral("Claude Code zakończył się błędem (1)."));
    add("state, error, proposal");
    publish(state, current, std::nullopt, false, std::nullopt, 2);
    add("state with queued materials");
    publish(state, std::nullopt, std::nullopt, true);
    add("first build running");
    publish(state, std::nullopt, std::nullopt);
    add("no state, nothing analysed");
    sheet.save("state_section");
}

} // namespace
