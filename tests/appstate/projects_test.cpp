/*
 * Tests for creating, renaming, dissolving and moving projects and groups, run on the TreeLibrary
 * fixture under the name Projects. Each test calls an AppState method and then checks several
 * things: the in-memory config, the navigation, the config file through storedConfig(), and where
 * items are filed through expectFiled() and stored(). Table cases that change the library call
 * SetUp() again so each starts from the same fixture. Cases that check for refusals call
 * forgetConfigFile() first, so configFileWritten() reports only that call's write.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include "support/test_home.h"
#include "tree_library.h"

namespace {

using Projects = TreeLibrary;

// The blank name falls back to the default project name. Ids fold diacritics, so "Łódź" gives
// "lodz". A clash with a taken id gets the next free numeric suffix.
TEST_F(Projects, CreateProjectNamesAndIds) {
    const struct {
        const char* given;
        const char* name;
        const char* id;
    } cases[] = {
        {" \n\t ", "Nowy temat", "nowy-temat"},
        {"  Łódź 2024 \n", "Łódź 2024", "lodz-2024"},
        {"Alfa", "Alfa", "alfa-2"},
        {"Alfa", "Alfa", "alfa-3"},
    };
    // Cases run in order on one state, so the fourth gets "alfa-3" only because the third already
    // took "alfa-2".
    for (const auto& c : cases) {
        const auto id = state->createProject(QString::fromUtf8(c.given));
        EXPECT_EQ(id, QString::fromUtf8(c.id)) << c.given;
        EXPECT_EQ(state->project(id)->name, QString::fromUtf8(c.name)) << c.given;
    }
    EXPECT_EQ(state->nav, Nav::home()) << "creating does not navigate";
    EXPECT_EQ(storedConfig(), state->config);

    // Stored explicitly: AI off and an empty group list, not left to inherit.
    const auto file
        = nlohmann::json::parse(TestHome::readFile(QStringLiteral("Vessamoor/config.json")));
    // back() is the last project created, the second "Alfa".
    const auto& created = file["projects"].back();
    EXPECT_EQ(created["aiMode"], "off");
    EXPECT_EQ(created["groups"], nlohmann::json::array());
    EXPECT_EQ(created["description"], "");
}

// With an English interface the default name is English. Unlike createProject, addProject opens
// the new project and its settings editor, marked justAdded.
TEST_F(Projects, AddProjectInEnglishOpensItsSettings) {
    state->updateConfig([](AppConfig& config) { config.uiLanguage = QStringLiteral("en"); });
    state->addProject();
    EXPECT_EQ(state->config.projects.last().name, QStringLiteral("New topic"));
    EXPECT_EQ(state->nav, Nav::project(QStringLiteral("new-topic")));
    ASSERT_TRUE(state->editing.project);
    EXPECT_EQ(state->editing.project->projectId, QStringLiteral("new-topic"));
    EXPECT_TRUE(state->editing.project->justAdded);
}

// The "_inbox" pseudo-project and unknown projects are refused with an empty optional. The name is
// stored untrimmed and the parent id as given. The new id is "g-" followed by eight hex digits.
TEST_F(Projects, AddGroupStoresAsGivenAndOnlyInRealProjects) {
    forgetConfigFile();
    EXPECT_FALSE(state->addGroup(QStringLiteral("_inbox"), std::nullopt, QStringLiteral("X")));
    EXPECT_FALSE(state->addGroup(QStringLiteral("missing"), std::nullopt, QStringLiteral("X")));
    EXPECT_FALSE(configFileWritten());

    const auto id = state->addGroup(
        QStringLiteral("alfa"), QStringLiteral("g-mid"), QStringLiteral("  Nowa grupa "));
    ASSERT_TRUE(id);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^g-[0-9a-f]{8}$")).match(*id).hasMatch())
        << id->toStdString();
    const auto added = state->project(QStringLiteral("alfa"))->groups->last();
    EXPECT_EQ(added,
        (ItemGroup{*id, QStringLiteral("  Nowa grupa "), QStringLiteral("g-mid"), std::nullopt}));
    EXPECT_EQ(storedConfig(), state->config);
}

// Renames trim their input. A name that is blank after trimming, or an unknown id, changes nothing
// and writes nothing. State carries over between cases, so the final checks see only the two
// successful renames.
TEST_F(Projects, RenamesTrimAndIgnoreBlankOrUnknown) {
    const struct {
        std::function<void(AppState&)> rename;
        bool writes;
    } cases[] = {
        {[](AppState& s) { s.renameProject(QStringLiteral("alfa"), QStringLiteral(" \n ")); },
            false},
        {[](AppState& s) { s.renameProject(QStringLiteral("missing"), QStringLiteral("X")); },
            false},
        {[](AppState& s) { s.renameGroup(QStringLiteral("g-mid"), QStringLiteral("\t")); }, false},
        {[](AppState& s) { s.renameGroup(QStringLiteral("g-missing"), QStringLiteral("X")); },
            false},
        {[](AppState& s) { s.renameProject(QStringLiteral("alfa"), QStringLiteral(" Nowa ")); },
            true},
        {[](AppState& s) { s.renameGroup(QStringLiteral("g-mid"), QStringLiteral(" Druga\n")); },
            true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        forgetConfigFile();
        cases[i].rename(*state);
        EXPECT_EQ(configFileWritten(), cases[i].writes) << "case " << i;
    }
    EXPECT_EQ(state->project(QStringLiteral("alfa"))->name, QStringLiteral("Nowa"));
    EXPECT_EQ(state->group(QStringLiteral("g-mid"))->group.name, QStringLiteral("Druga"));
    // Renaming does not rewrite items: i-top still records the project name it was filed under.
    EXPECT_EQ(stored(QStringLiteral("i-top")).projectName, QStringLiteral("alfa"))
        << "items keep the name they were filed under";
}

// Dissolving a group reparents its child groups and live items to the group's own parent, or to
// the project root. A page showing the group moves to that parent, and other pages stay. tree()
// lists groups in order as "id" or "id<parent". In the first case g-mid becomes top-level and
// i-top goes to the project root, while i-binned, being trashed, stays in g-top.
TEST_F(Projects, DissolveMovesContentOneLevelUp) {
    const struct {
        const char* group;
        Nav shown;
        Nav after;
        const char* projectId;
        QStringList tree;
        std::vector<Filed> places;
    } cases[] = {
        {"g-top", Nav::group("g-top"), Nav::project("alfa"), "alfa",
            {"g-mid", "g-low<g-mid", "g-side"},
            {{"i-top", "alfa", std::nullopt}, {"i-mid", "alfa", "g-mid"},
                {"i-low", "alfa", "g-low"}, {"i-binned", "alfa", "g-top"}}},
        {"g-mid", Nav::group("g-mid"), Nav::group("g-top"), "alfa",
            {"g-top", "g-low<g-top", "g-side"},
            {{"i-top", "alfa", "g-top"}, {"i-mid", "alfa", "g-top"}, {"i-low", "alfa", "g-low"}}},
        {"g-low", Nav::item("i-top"), Nav::item("i-top"), "alfa",
            {"g-top", "g-mid<g-top", "g-side"}, {{"i-low", "alfa", "g-mid"}}},
        // A parent cycle in the file must not turn into a group that is its own parent.
        {"g-x", Nav::group("g-x"), Nav::group("g-y"), "gamma", {"g-y", "g-dangling<g-gone"}, {}},
        // A parent that no group has: the page falls back to the project.
        {"g-dangling", Nav::group("g-dangling"), Nav::project("gamma"), "gamma",
            {"g-x<g-y", "g-y<g-x"}, {}},
    };
    for (const auto& c : cases) {
        // Each case needs the untouched fixture library, since a dissolve changes it.
        SetUp();
        state->setNav(c.shown);
        state->dissolveGroup(QString::fromUtf8(c.group));
        EXPECT_EQ(tree(QString::fromUtf8(c.projectId)), c.tree) << c.group;
        EXPECT_EQ(state->nav, c.after) << c.group;
        expectFiled(c.places, c.group);
        EXPECT_EQ(storedConfig(), state->config) << c.group;
    }
    // Unlike a rename, a move rewrites the item's project name, here from "alfa" to the current
    // "Alfa".
    SetUp();
    state->dissolveGroup(QStringLiteral("g-top"));
    EXPECT_EQ(stored(QStringLiteral("i-top")).projectName, QStringLiteral("Alfa"))
        << "a moved item takes the project's current name";
    EXPECT_EQ(stored(QStringLiteral("i-binned")).projectName, QStringLiteral("alfa"))
        << "items in the trash are not touched";
}

// Every case must be refused with no write. The refused cases are: a group under itself or under
// its own descendant, a move to where it already is, the inbox, and unknown group, project or
// parent ids. They also cover a parent that belongs to another project, and a parent whose chain
// leads back to the moved group.
TEST_F(Projects, MoveGroupRefusalsWriteNothing) {
    // beta gains a group hanging under alfa's g-mid, as a hand edit may leave it: putting g-top
    // under it would close the cycle g-top → g-orphan → g-mid → g-top.
    state->updateConfig([](AppConfig& config) {
        config.projects[1].groups->append(
            ItemGroup{"g-orphan", "Sierota", QStringLiteral("g-mid"), std::nullopt});
        config.projects[2].groups->append(ItemGroup{"g-low", "Kopia", std::nullopt, std::nullopt});
    });
    const struct {
        const char* group;
        const char* toProject;
        std::optional<QString> parent;
    } cases[] = {
        {"g-top", "alfa", "g-top"},
        {"g-top", "alfa", "g-mid"},
        {"g-top", "alfa", "g-low"},
        {"g-mid", "alfa", "g-top"},
        {"g-top", "alfa", std::nullopt},
        {"g-top", "_inbox", std::nullopt},
        {"g-missing", "beta", std::nullopt},
        {"g-top", "missing", std::nullopt},
        {"g-top", "beta", "g-missing"},
        {"g-top", "beta", "g-side"},
        {"g-top", "beta", "g-orphan"},
        {"g-top", "gamma", std::nullopt},
    };
    // Compared at the end, so refusals also leave the in-memory config as it was.
    const auto before = state->config;
    for (const auto& c : cases) {
        forgetConfigFile();
        state->moveGroup(QString::fromUtf8(c.group), QString::fromUtf8(c.toProject), c.parent);
        EXPECT_FALSE(configFileWritten())
            << c.group << " → " << c.toProject << " / " << c.parent.value_or("-").toStdString();
    }
    EXPECT_EQ(state->config, before);
}

// A moved group takes its whole subtree and the items filed in it. Loose and trashed items stay
// put. Moved to another project, the group is appended after that project's groups. Made top-level
// in its own project, it keeps its place, and the page showing it stays.
TEST_F(Projects, MoveGroupTakesItsSubtreeAndItems) {
    const struct {
        const char* group;
        const char* toProject;
        std::optional<QString> parent;
        QStringList alfa;
        QStringList beta;
        std::vector<Filed> places;
    } cases[] = {
        {"g-top", "beta", std::nullopt, {"g-side"},
            {"g-beta", "g-top", "g-mid<g-top", "g-low<g-mid"},
            {{"i-top", "beta", "g-top"}, {"i-mid", "beta", "g-mid"}, {"i-low", "beta", "g-low"},
                {"i-loose", "alfa", std::nullopt}, {"i-binned", "alfa", "g-top"}}},
        {"g-mid", "beta", "g-beta", {"g-top", "g-side"}, {"g-beta", "g-mid<g-beta", "g-low<g-mid"},
            {{"i-top", "alfa", "g-top"}, {"i-mid", "beta", "g-mid"}, {"i-low", "beta", "g-low"}}},
        {"g-mid", "alfa", std::nullopt, {"g-top", "g-mid", "g-low<g-mid", "g-side"}, {"g-beta"},
            {{"i-mid", "alfa", "g-mid"}, {"i-low", "alfa", "g-low"}}},
        {"g-side", "alfa", "g-low", {"g-top", "g-mid<g-top", "g-low<g-mid", "g-side<g-low"},
            {"g-beta"}, {}},
    };
    for (const auto& c : cases) {
        SetUp();
        state->setNav(Nav::group(QString::fromUtf8(c.group)));
        state->moveGroup(QString::fromUtf8(c.group), QString::fromUtf8(c.toProject), c.parent);
        EXPECT_EQ(tree("alfa"), c.alfa) << c.group;
        EXPECT_EQ(tree("beta"), c.beta) << c.group;
        expectFiled(c.places, c.group);
        EXPECT_EQ(state->nav, Nav::group(QString::fromUtf8(c.group))) << "the page stays";
        EXPECT_EQ(storedConfig(), state->config) << c.group;
    }
    // After a cross-project move the stored item takes the new project's name, "Beta". The item
    // list is reloaded, so item() already reports the new project id.
    SetUp();
    state->moveGroup(QStringLiteral("g-top"), QStringLiteral("beta"), std::nullopt);
    EXPECT_EQ(stored(QStringLiteral("i-low")).projectName, QStringLiteral("Beta"));
    EXPECT_EQ(item(QStringLiteral("i-low")).meta.projectId, QStringLiteral("beta"))
        << "the item list is reloaded";
}

} // namespace
