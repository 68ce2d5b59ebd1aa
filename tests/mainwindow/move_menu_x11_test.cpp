#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "itempage/assign_card.h"
#include "look/bar_button.h"
#include "mainwindow/sidebar_view.h"
#include "sidebar_library.h"
#include "support/library_fixture.h"
#include "support/snapshot.h"
#include "support/test_desktop.h"

namespace {

// "Przenieś do" and the "Przypisz" picker with 40 topics, most with a group (76 places), on a 1024
// x 600 free area.
class MoveMenuOnSmallScreen : public SidebarLibrary {
protected:
    void SetUp() override {
        SidebarLibrary::SetUp();
        Snapshot::useTheme();
        state->updateConfig([](AppConfig& config) {
            for (int number = 4; number <= 40; ++number) {
                auto topic = LibraryFixture::project(QStringLiteral("t%1").arg(number),
                    QStringLiteral("Temat numer %1").arg(number));
                if (number <= 35)
                    topic.groups = QList<ItemGroup>{LibraryFixture::group(
                        QStringLiteral("g%1").arg(number), QStringLiteral("Grupa %1").arg(number))};
                config.projects.append(topic);
            }
        });
        view = std::make_unique<SidebarView>(*state);
    }

    // Every place in the menu's order: each topic, then its groups.
    QList<Place> places() const {
        QList<Place> all;
        for (const auto& project : state->config.projects) {
            all.append({project.id, std::nullopt});
            for (const auto& group : project.groups.value_or(QList<ItemGroup>{}))
                all.append({project.id, group.id});
        }
        return all;
    }

    // Opens the place's menu at the free area's bottom right corner and its "Przenieś do" from
    // the keyboard; both lie inside the free area.
    QMenu* openMoveMenu(const Nav& place) {
        menu = view->placeMenu(place);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(kFree.bottomRight() - QPoint(60, 40));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(menu, 20000));
        EXPECT_TRUE(kFree.contains(menu->geometry())) << TestDesktop::text(menu->geometry());
        QAction* entry = nullptr;
        for (auto* action : menu->actions()) {
            if (action->text() == QStringLiteral("Przenieś do"))
                entry = action;
        }
        if (!entry)
            return nullptr;
        menu->setActiveAction(entry);
        QTest::keyClick(menu, Qt::Key_Right);
        auto* targets = entry->menu();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(targets, 20000));
        EXPECT_TRUE(kFree.contains(targets->geometry())) << TestDesktop::text(targets->geometry());
        return targets;
    }

    // Brings the entry into view with the arrow keys from the first one.
    static void bringIntoView(QMenu& targets, QAction* entry) {
        for (int step = 0; step < targets.actions().size() && targets.activeAction() != entry;
             ++step)
            QTest::keyClick(&targets, Qt::Key_Down);
        ASSERT_EQ(targets.activeAction(), entry) << entry->text().toStdString();
    }

    // Brings the entry into view and clicks it where it shows.
    static void choose(QMenu& targets, QAction* entry) {
        bringIntoView(targets, entry);
        const auto shown = targets.actionGeometry(entry);
        ASSERT_TRUE(targets.rect().contains(shown))
            << entry->text().toStdString() << " " << TestDesktop::text(shown);
        ASSERT_TRUE(kFree.contains(QRect(targets.mapToGlobal(shown.topLeft()), shown.size())))
            << entry->text().toStdString();
        QTest::mouseClick(&targets, Qt::LeftButton, {}, shown.center());
    }

    static constexpr QRect kFree{0, 0, 1024, 600};
    std::unique_ptr<SidebarView> view;
    QPointer<QMenu> menu;
};

TEST_F(MoveMenuOnSmallScreen, EveryPlaceFitsTheScreenAndCanBeChosen) {
    const TestDesktop::FreeArea panel(kFree);
    ASSERT_TRUE(panel.applied());
    const auto all = places();
    ASSERT_EQ(all.size(), 76);

    // An item's menu files the item at each place in turn.
    const auto itemId = QStringLiteral("i-inbox1");
    for (qsizetype at = 0; at < all.size(); ++at) {
        auto* targets = openMoveMenu(Nav::item(itemId));
        ASSERT_TRUE(targets);
        ASSERT_EQ(targets->actions().size(), all.size());
        if (at == all.size() / 2) {
            bringIntoView(*targets, targets->actions().at(at));
            Snapshot::Sheet sheet;
            sheet.add(QStringLiteral("scrolled to the middle"), targets->grab().toImage());
            sheet.save(QStringLiteral("move_menu_small_screen"));
        }
        choose(*targets, targets->actions().at(at));
        const auto filedAt = [&] {
            const auto item = state->item(itemId);
            return item && Place{item->meta.projectId, item->meta.groupId} == all[at];
        };
        ASSERT_TRUE(QTest::qWaitFor(filedAt, 20000)) << "entry " << at;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !menu; }, 20000)) << "closed after a choice";
    }

    // A group's menu moves the group to each place open to it; it is not listed itself.
    const auto groupId = QStringLiteral("g-off");
    QList<Place> others;
    for (const auto& place : all) {
        if (place.groupId != groupId)
            others.append(place);
    }
    for (qsizetype at = 0; at < others.size(); ++at) {
        auto* targets = openMoveMenu(Nav::group(groupId));
        ASSERT_TRUE(targets);
        ASSERT_EQ(targets->actions().size(), others.size());
        auto* entry = targets->actions().at(at);
        if (!entry->isEnabled()) {
            menu->close();
            continue; // where it is now, or below itself
        }
        choose(*targets, entry);
        const auto movedTo = [&] {
            const auto match = state->group(groupId);
            return match && Place{match->project.id, match->group.parentId} == others[at];
        };
        ASSERT_TRUE(QTest::qWaitFor(movedTo, 20000)) << "entry " << at;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !menu; }, 20000)) << "closed after a choice";
    }
}

// The triage card's picker of places, opened at the bottom of the screen: inside the free area,
// its list scrolling.
TEST_F(MoveMenuOnSmallScreen, ThePickerOfPlacesFitsTheScreen) {
    const TestDesktop::FreeArea panel(kFree);
    ASSERT_TRUE(panel.applied());
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->addStretch();
    auto* card = new AssignCard(*state, *state->item(QStringLiteral("i-inbox1")), true);
    column->addWidget(card);
    window.setGeometry(kFree.adjusted(0, 0, 0, -30));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 20000));
    card->openPicker();
    auto* picker = card->pickerPopup();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker, 20000));
    EXPECT_TRUE(kFree.contains(picker->geometry())) << TestDesktop::text(picker->geometry());
    auto* list = picker->findChild<QScrollArea*>();
    ASSERT_TRUE(list);
    EXPECT_GT(list->verticalScrollBar()->maximum(), 0) << "the places scroll";
    card->closePicker();
}

// The triage card's picker opened high on the screen: a search that shortens or lengthens its list,
// clearing it, and places added while it is open keep it inside the free area and off the row it
// opens from, whatever its height.
TEST_F(MoveMenuOnSmallScreen, ThePickerKeepsInsideTheScreenWhileItsListChanges) {
    const TestDesktop::FreeArea panel(kFree);
    ASSERT_TRUE(panel.applied());
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->addSpacing(110);
    auto* card = new AssignCard(*state, *state->item(QStringLiteral("i-inbox1")), true);
    column->addWidget(card);
    column->addStretch();
    window.setGeometry(kFree.adjusted(0, 0, 0, -30));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 20000));
    card->openPicker();
    auto* picker = card->pickerPopup();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker, 20000));
    QRect row; // the card's row with the picker button and "Przypisz", across the screen
    for (auto* button : card->findChildren<BarButton*>()) {
        if (button->isVisible() && button->title() == QStringLiteral("Przypisz"))
            row = QRect(kFree.left(), button->mapToGlobal(QPoint(0, 0)).y(), kFree.width(),
                button->height());
    }
    ASSERT_TRUE(row.isValid());

    const auto expectInside = [&](const QString& when) {
        const auto frame = picker->geometry();
        EXPECT_TRUE(kFree.contains(frame)) << when.toStdString() << " " << TestDesktop::text(frame);
        EXPECT_FALSE(frame.intersects(row)) << when.toStdString() << " " << TestDesktop::text(frame)
                                            << " over " << TestDesktop::text(row);
        return frame.height();
    };
    const int opened = expectInside(QStringLiteral("opened"));
    QTest::keyClicks(picker->searchField(), QStringLiteral("numer 4"));
    const int few = expectInside(QStringLiteral("a search with few places"));
    EXPECT_LT(few, opened);
    // Places that match come while it is open.
    state->updateConfig([](AppConfig& config) {
        for (int number = 41; number <= 49; ++number)
            config.projects.append(LibraryFixture::project(
                QStringLiteral("t%1").arg(number), QStringLiteral("Temat numer %1").arg(number)));
    });
    EXPECT_GT(expectInside(QStringLiteral("places added")), few);
    // Opened again with a search that finds one place, which it keeps: then a search that
    // lengthens the list.
    card->closePicker();
    picker->searchField()->setText(QStringLiteral("numer 40"));
    card->openPicker();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker, 20000));
    EXPECT_LT(expectInside(QStringLiteral("opened again with a search")), opened);
    picker->searchField()->selectAll();
    QTest::keyClicks(picker->searchField(), QStringLiteral("numer 1"));
    expectInside(QStringLiteral("a search with many places"));
    picker->searchField()->clear();
    EXPECT_EQ(expectInside(QStringLiteral("the search cleared")), opened);
    card->closePicker();
}

} // namespace
