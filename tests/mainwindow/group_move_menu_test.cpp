/*
 * Checks the entries that MoveMenu::addGroupTargets puts into a QMenu for moving a group.
 * targets() renders those entries as text, marking the disabled ones. A table of group ids
 * compares whole lists, and a second test triggers one entry and reads the groups back from
 * AppState.
 */
#include <gtest/gtest.h>

#include <QMenu>

#include "mainwindow/move_menu.h"
#include "sidebar_library.h"

namespace {

// The entries as "text" or "text (off)".
QStringList targets(AppState& state, const QString& groupId) {
    QMenu menu;
    MoveMenu::addGroupTargets(menu, state, groupId);
    QStringList lines;
    // Enabled entries keep their text and disabled ones get " (off)", so one list comparison
    // checks both the text and the state.
    for (const auto* action : menu.actions())
        lines.append(action->text() + (action->isEnabled() ? "" : " (off)"));
    return lines;
}

using GroupMoveMenu = SidebarLibrary;

} // namespace

// In each case the group's own entry is left out (g-mid drops "Klienci / Umowy"), and the place it
// is now and its subtree are disabled. An unknown id such as "gone" leaves every entry listed but
// disabled. The doubled ampersand is Qt's escape for a literal & in action text.
TEST_F(GroupMoveMenu, NeverOffersTheGroupItselfItsSubtreeOrWhereItIs) {
    const struct {
        const char* groupId;
        QStringList entries;
    } cases[] = {
        {"g-top",
            {"Alfa && Co (najwyższy poziom) (off)", "    Alfa && Co / Klienci / Umowy (off)",
                "    Alfa && Co / Klienci / Umowy / Aneksy (off)", "    Alfa && Co / Prywatne",
                "Beta (najwyższy poziom)", "Gamma (najwyższy poziom)"}},
        {"g-mid",
            {"Alfa && Co (najwyższy poziom)", "    Alfa && Co / Klienci (off)",
                "    Alfa && Co / Klienci / Umowy / Aneksy (off)", "    Alfa && Co / Prywatne",
                "Beta (najwyższy poziom)", "Gamma (najwyższy poziom)"}},
        {"gone",
            {"Alfa && Co (najwyższy poziom) (off)", "    Alfa && Co / Klienci (off)",
                "    Alfa && Co / Klienci / Umowy (off)",
                "    Alfa && Co / Klienci / Umowy / Aneksy (off)",
                "    Alfa && Co / Prywatne (off)", "Beta (najwyższy poziom) (off)",
                "Gamma (najwyższy poziom) (off)"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(targets(*state, QString::fromUtf8(c.groupId)), c.entries) << c.groupId;
}

TEST_F(GroupMoveMenu, ChoosingAnEntryMovesTheGroupWithItsSubtree) {
    QMenu menu;
    MoveMenu::addGroupTargets(menu, *state, QStringLiteral("g-mid"));
    // Entry 0 is alfa's top level, which is enabled for g-mid. Afterwards g-mid has no parent
    // while g-low still points at g-mid, so the subtree moved with it.
    menu.actions().at(0)->trigger();
    const auto moved = state->group(QStringLiteral("g-mid"));
    ASSERT_TRUE(moved);
    EXPECT_FALSE(moved->group.parentId) << "now at the topic's top level";
    EXPECT_EQ(state->group(QStringLiteral("g-low"))->group.parentId, QStringLiteral("g-mid"));
}
