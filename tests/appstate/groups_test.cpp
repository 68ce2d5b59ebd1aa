/*
 * Checks that addGroup appends a group with a generated id of 'g-' and eight hex digits, keeps the
 * name untrimmed and nests a child under its parent, and that it refuses the inbox or an unknown
 * project.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "appstate/app_state.h"
#include "library/config_store.h"
#include "support/library_fixture.h"

using namespace LibraryFixture;

namespace {

TEST(AddGroup, AppendsAnUntrimmedGroupAndSavesOrChangesNothing) {
    writeConfig(configWith({project("p", "Projekt", {group("g-1", "Stara")})}));
    AppState state;
    const auto top = state.addGroup(QStringLiteral("p"), std::nullopt, QStringLiteral(" Nowa "));
    ASSERT_TRUE(top.has_value());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^g-[0-9a-f]{8}$")).match(*top).hasMatch())
        << top->toStdString();
    const auto child = state.addGroup(QStringLiteral("p"), *top, QStringLiteral("Pod"));
    const QList<ItemGroup> expected{group("g-1", "Stara"),
        {*top, QStringLiteral(" Nowa "), std::nullopt, std::nullopt},
        {*child, QStringLiteral("Pod"), *top, std::nullopt}};
    EXPECT_EQ(ConfigStore::load().projects.first().groups, expected);

    const auto before = ConfigStore::load();
    // Both refusals return no value; comparing the whole stored config before and after shows
    // nothing was saved.
    EXPECT_FALSE(
        state.addGroup(QStringLiteral("_inbox"), std::nullopt, QStringLiteral("x")).has_value());
    EXPECT_FALSE(
        state.addGroup(QStringLiteral("nie-ma"), std::nullopt, QStringLiteral("x")).has_value());
    EXPECT_EQ(ConfigStore::load(), before);
}

} // namespace
