/*
 * Checks AppState's read-only lookups over a fixed library: group and item lookup, child groups,
 * the item scope of each navigation page, descendant groups through cycles, per-group counts, open
 * to-dos, breadcrumbs and capped group paths. The Lookups fixture writes config, items, results
 * and a done-state file before constructing AppState, so the state loads everything at once. The
 * UI language is set to Polish because the breadcrumb labels for inbox and trash are compared as
 * translated text.
 */
#include <gtest/gtest.h>

#include "appstate/app_state.h"
#include "library/localization.h"
#include "support/library_fixture.h"
#include "support/test_home.h"

using namespace LibraryFixture;

namespace {

// Two projects sharing a group id; p has a tree a → b → c and a cycle x ↔ y.
class Lookups : public ::testing::Test {
protected:
    void SetUp() override {
        UILang::setSetting(QStringLiteral("pl"));
        writeConfig(configWith({
            project(QStringLiteral("p"), QStringLiteral("Projekt"),
                {group("g-a", "A"), group("g-b", "B", QStringLiteral("g-a")),
                    group("g-c", "C", QStringLiteral("g-b")),
                    group("g-x", "X", QStringLiteral("g-y")),
                    group("g-y", "Y", QStringLiteral("g-x")), group("g-shared", "Wspólna")}),
            project(QStringLiteral("q"), QStringLiteral("Drugi"), {group("g-shared", "Inna")}),
        }));
        const auto at
            = [](int minute) { return QDateTime(QDate(2024, 1, 1), QTime(10, minute), Qt::UTC); };
        // Items are one minute apart in start time, so newest-first order reverses the write
        // order.
        writeItem("i-root", "p", std::nullopt, at(1));
        writeItem("i-a", "p", QStringLiteral("g-a"), at(2));
        writeItem("i-c", "p", QStringLiteral("g-c"), at(3));
        writeItem("i-inbox", "_inbox", std::nullopt, at(4));
        writeItem("i-q", "q", QStringLiteral("g-shared"), at(5));
        writeItem(
            "i-trashed", "p", std::nullopt, at(6), [](SessionMeta& meta) { meta.trashed = true; });
        writeResult("i-a", {"cr1", "cr2"});
        // Marks cr1 of i-a as done, leaving cr2 as the only open request.
        TestHome::writeFile("Vessamoor/sessions/i-a/state.json", R"({"done":["cr1"]})");
        state = std::make_unique<AppState>();
    }
    std::unique_ptr<AppState> state;
};

TEST_F(Lookups, FindsFirstMatchInStoredOrder) {
    // g-shared exists in both projects; the lookup is expected to return p's because p comes first
    // in the config.
    EXPECT_EQ(state->group("g-shared")->project.id, QStringLiteral("p"));
    EXPECT_FALSE(state->item("i-trashed").has_value());
    EXPECT_FALSE(state->project("_inbox").has_value());
    QStringList top;
    for (const auto& g : state->childGroups("p", std::nullopt))
        top.append(g.id);
    // g-x and g-y each have a parent, so the cycle contributes no top-level group even though
    // neither can be reached from a root.
    EXPECT_EQ(top, (QStringList{"g-a", "g-shared"}));
    EXPECT_TRUE(state->childGroups("missing", std::nullopt).isEmpty());
}

TEST_F(Lookups, ScopesOfEveryPage) {
    const struct {
        Nav page;
        QStringList ids;
    } cases[] = {
        {Nav::home(), {"i-q", "i-c", "i-a", "i-root"}},
        {Nav::inbox(), {"i-inbox"}},
        {Nav::project("p"), {"i-c", "i-a", "i-root"}},
        {Nav::group("g-a"), {"i-c", "i-a"}},
        {Nav::group("g-c"), {"i-c"}},
        {Nav::group("g-none"), {}},
        {Nav::item("i-a"), {"i-a"}},
        {Nav::item("i-trashed"), {}},
        {Nav::trash(), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(idsOf(state->scopeItems(c.page)), c.ids) << c.page.id.toStdString();
    // Unlike scopeItems, items() gives only the items placed directly at that level, without
    // descendants.
    EXPECT_EQ(idsOf(state->items("p", std::nullopt)), QStringList{"i-root"});
    EXPECT_EQ(idsOf(state->items("p", QStringLiteral("g-a"))), QStringList{"i-a"});
}

TEST_F(Lookups, DescendantsEndOnCycles) {
    // The result includes the starting group itself.
    EXPECT_EQ(state->descendantGroupIds("g-a", "p"), (QSet<QString>{"g-a", "g-b", "g-c"}));
    EXPECT_EQ(state->descendantGroupIds("g-x", "p"), (QSet<QString>{"g-x", "g-y"}));
    // An unknown group still yields a set holding its own id.
    EXPECT_EQ(state->descendantGroupIds("g-none", "p"), QSet<QString>{"g-none"});
}

TEST(GroupItemCounts, EachGroupCountsWhatItsPageHolds) {
    // A tree a → b → c, a cycle x ↔ y, an item in a group that is gone, and another project.
    writeConfig(configWith({
        project(QStringLiteral("p"), QStringLiteral("P"),
            {group("g-a", "A"), group("g-b", "B", QStringLiteral("g-a")),
                group("g-c", "C", QStringLiteral("g-b")), group("g-x", "X", QStringLiteral("g-y")),
                group("g-y", "Y", QStringLiteral("g-x")), group("g-empty", "E")}),
        project(QStringLiteral("q"), QStringLiteral("Q"), {group("g-q", "Q")}),
    }));
    const struct {
        const char* id;
        const char* projectId;
        std::optional<QString> groupId;
    } items[] = {
        {"i-root", "p", std::nullopt},
        {"i-a", "p", QStringLiteral("g-a")},
        {"i-c1", "p", QStringLiteral("g-c")},
        {"i-c2", "p", QStringLiteral("g-c")},
        {"i-x", "p", QStringLiteral("g-x")},
        {"i-gone", "p", QStringLiteral("g-gone")},
        {"i-q", "q", QStringLiteral("g-q")},
        {"i-elsewhere", "q", QStringLiteral("g-a")},
    };
    for (const auto& item : items)
        writeItem(item.id, item.projectId, item.groupId);
    AppState state;

    // Expected counts include descendants: g-a counts i-a, i-c1 and i-c2; g-y counts i-x because
    // g-x is its child in the cycle. i-gone has no matching group, and i-elsewhere belongs to
    // project q despite naming g-a, so neither is counted for p.
    const auto counts = state.groupItemCounts("p");
    const QHash<QString, qsizetype> expected{
        {"g-a", 3}, {"g-b", 2}, {"g-c", 2}, {"g-x", 1}, {"g-y", 1}};
    // Held in a variable: a range-for over a member of a temporary would read freed memory.
    const auto project = state.project("p");
    ASSERT_TRUE(project && project->groups);
    for (const auto& group : *project->groups) {
        // g-empty is absent from expected, so value() yields zero for it, and counts must give
        // zero as well.
        EXPECT_EQ(counts.value(group.id), expected.value(group.id)) << group.id.toStdString();
        // Counts are also expected to match scopeCount for the same group page, tying the two
        // computations together.
        EXPECT_EQ(counts.value(group.id), state.scopeCount(Nav::group(group.id)))
            << group.id.toStdString() << ": as many as the group's page holds";
    }
    EXPECT_EQ(state.groupItemCounts("q").value("g-q"), 1);
    EXPECT_TRUE(state.groupItemCounts("missing").isEmpty());
}

TEST_F(Lookups, OpenTodosSkipTickedRequests) {
    // i-a has two requests with cr1 marked done, so only cr2 is open for the project.
    const auto todos = state->todos(Nav::project("p"));
    ASSERT_EQ(todos.size(), 1);
    EXPECT_EQ(todos.first().cr.id, QStringLiteral("cr2"));
    state->toggleDone("cr2", *state->item("i-a"));
    EXPECT_TRUE(state->todos(Nav::item("i-a")).isEmpty());
}

TEST_F(Lookups, Breadcrumbs) {
    using C = QList<Crumb>;
    // A group crumb lists the project, then ancestors from the root down, ending with the group
    // itself.
    EXPECT_EQ(state->breadcrumb(Nav::group("g-c")),
        (C{{"Projekt", Nav::project("p")}, {"A", Nav::group("g-a")}, {"B", Nav::group("g-b")},
            {"C", Nav::group("g-c")}}));
    EXPECT_EQ(state->breadcrumb(Nav::item("i-inbox")), (C{{"Do przypisania", Nav::inbox()}}));
    // An item's crumbs stop at its group; the item itself gets no crumb.
    EXPECT_EQ(state->breadcrumb(Nav::item("i-a")),
        (C{{"Projekt", Nav::project("p")}, {"A", Nav::group("g-a")}}));
    // An unknown project still yields one crumb pointing at it, with an empty name.
    EXPECT_EQ(state->breadcrumb(Nav::project("gone")), (C{{"", Nav::project("gone")}}));
    EXPECT_TRUE(state->breadcrumb(Nav::item("missing")).isEmpty());
    EXPECT_EQ(state->breadcrumb(Nav::trash()), (C{{"Kosz", Nav::trash()}}));
}

TEST(GroupPath, KeepsTheDeepestTwentyOfALongChain) {
    QList<ItemGroup> chain;
    // Builds a 25-level chain in which g-n's parent is g-(n-1) and g-1 is the root.
    for (int level = 1; level <= 25; ++level)
        chain.append(group(QStringLiteral("g-%1").arg(level), QString::number(level),
            level == 1 ? std::nullopt : std::optional(QStringLiteral("g-%1").arg(level - 1))));
    writeConfig(configWith({project("p", "P", chain)}));
    AppState state;
    const auto path = state.groupPath(QStringLiteral("g-25"), "p");
    // The path keeps the deepest 20 levels ending at g-25, so it runs from g-6 (25 - 20 + 1) to
    // g-25.
    ASSERT_EQ(path.size(), 20);
    EXPECT_EQ(path.first().id, QStringLiteral("g-6"));
    EXPECT_EQ(path.last().id, QStringLiteral("g-25"));
    EXPECT_TRUE(state.groupPath(QStringLiteral("g-25"), "other").isEmpty());
    EXPECT_TRUE(state.groupPath(std::nullopt, "p").isEmpty());
}

} // namespace
