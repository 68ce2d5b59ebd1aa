/*
 * Checks that names holding line breaks, control characters or too many characters stay on one
 * line wherever the main window lists them: trash rows, move menus, the triage card and its
 * picker, and the AI mode picker's inherited title. Each test edits the fixture library through
 * state->updateConfig, builds the widget under test against that state, and then inspects the
 * shown text, the geometry or the menu action texts. The OneLineTitles fixture applies the
 * snapshot theme on top of SidebarLibrary's setup, so the sheet each test saves at its end is
 * drawn in that look. breaksALine is the shared test for texts that would split a line or a menu
 * entry.
 */
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>

#include "itempage/assign_card.h"
#include "look/one_line_label.h"
#include "mainwindow/item_menu.h"
#include "mainwindow/main_window.h"
#include "mainwindow/move_menu.h"
#include "mainwindow/pages/trash_page.h"
#include "mainwindow/sidebar_divider.h"
#include "processing/views/ai_mode_picker.h"
#include "sidebar_library.h"
#include "support/interface_language.h"
#include "support/library_fixture.h"
#include "support/snapshot.h"

namespace {

// A control character, a line or paragraph separator: what would break a line or a menu entry.
bool breaksALine(const QString& text) {
    // Static, so the pattern is built once for all calls. The range 0x00 to 0x1f includes tab,
    // line feed and carriage return, so a tab counts as breaking too.
    static const QRegularExpression breaking(
        QStringLiteral("[\\x00-\\x1f\\x7f\\x{2028}\\x{2029}]"));
    // match searches the whole text, so one such character at any position is enough.
    return breaking.match(text).hasMatch();
}

class OneLineTitles : public SidebarLibrary {
protected:
    // The base SetUp runs first and the theme after it, so every snapshot taken in this fixture
    // uses the theme.
    void SetUp() override {
        SidebarLibrary::SetUp();
        Snapshot::useTheme();
    }
};

} // namespace

TEST_F(OneLineTitles, TrashRowsAtTheWindowsMinimumWidthEndInAnEllipsis) {
    const QDateTime deleted(QDate(2026, 1, 13), QTime(12, 24), Qt::LocalTime);
    state->updateConfig([&](AppConfig& config) {
        // Two entries: an item whose name holds a line feed and is far too long for the row, and a
        // short group. At least one row must elide, while the other need not.
        config.trash = QList<TrashEntry>{
            TrashEntry{QStringLiteral("a"), QStringLiteral("item"),
                QStringLiteral("Rozmowa z wykonawcą\no oknach, drzwiach tarasowych i dachu nad "
                               "garażem"),
                deleted, {}, {}, {}, {QStringLiteral("x")}},
            TrashEntry{QStringLiteral("b"), QStringLiteral("group"), QStringLiteral("Umowy"),
                deleted, {}, {}, {}, {}},
        };
    });
    // The page's width beside the widest sidebar in the narrowest window.
    const int pageWidth = MainWindow::minimumWindowSize.width() - int(SidebarDivider::maxWidth) - 1;
    Snapshot::Sheet sheet;
    // The same rows are checked under each interface language. A fresh page is built while that
    // language's InterfaceLanguage is in scope.
    for (const char* language : {"pl", "en"}) {
        const InterfaceLanguage shown(language);
        TrashPage page(*state);
        page.resize(pageWidth, 420);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        const auto labels = page.findChildren<OneLineLabel*>();
        // Two rows with two labels each. Any other count means the page's structure changed, and
        // the checks below would cover the wrong labels.
        ASSERT_EQ(labels.size(), 4) << "name and detail of each row";
        bool elided = false;
        for (const auto* label : labels) {
            const auto text = label->shownText();
            // The stored name has a line feed, but the shown text must not.
            EXPECT_FALSE(text.contains(u'\n')) << text.toStdString();
            // Whatever is shown fits inside the label, and the label inside its row.
            EXPECT_LE(QFontMetricsF(label->font()).horizontalAdvance(text),
                label->contentsRect().width() + 0.5)
                << text.toStdString();
            // mapTo gives the label's right edge in page coordinates. Past page.width(), the row
            // itself overflows even when the label's text fits the label.
            EXPECT_LE(label->mapTo(&page, QPoint(label->width(), 0)).x(), page.width());
            // One ellipsis among all the labels is enough, because short texts such as the group's
            // name stay whole.
            elided = elided || text.endsWith(u'…');
        }
        EXPECT_TRUE(elided) << language << ": the long name gives way with an ellipsis";
        // Each language's grab goes onto the same sheet, which is saved once after the loop.
        sheet.add(QStringLiteral("trash, narrowest (%1)").arg(language), Snapshot::grab(&page));
    }
    sheet.save(QStringLiteral("trash_page_narrowest"));
}

// Names from a hand-edited config.json may hold a line feed or a tab: every place that offers
// topics and groups shows them on one line and leaves the stored name as it is.
TEST_F(OneLineTitles, NamesWithControlCharactersShowOnOneLineWherePlacesAreChosen) {
    const InterfaceLanguage polish("pl");
    // The topic holds a line feed, and the group holds a tab and a carriage return plus line feed.
    // The expected texts below show each of these characters as one space, so the tab gives one
    // space and the CRLF pair gives two.
    const auto topic = QStringLiteral("Alfa\n& Co");
    const auto group = QStringLiteral("Klienci\tVIP\r\nstali");
    state->updateConfig([&](AppConfig& config) {
        config.projects[0].name = topic;
        (*config.projects[0].groups)[0].name = group;
    });

    // "Przenieś do": one entry per line, with no second column.
    QMenu menu;
    // These are the targets offered for moving item i-inbox1, computed against the folder it is in
    // now.
    MoveMenu::addItemTargets(menu, *state, state->item(QStringLiteral("i-inbox1"))->folder());
    QStringList entries;
    for (const auto* action : menu.actions()) {
        // Every action text is checked, headings and targets alike.
        EXPECT_FALSE(breaksALine(action->text())) << action->text().toStdString();
        entries.append(action->text());
    }
    // Four leading spaces indent a group under its topic. The & is doubled because QAction text
    // treats a single & as a shortcut marker, which is why "Alfa\n& Co" appears as "Alfa && Co".
    EXPECT_TRUE(entries.contains(QStringLiteral("    Alfa && Co / Klienci VIP  stali")))
        << entries.join(u'|').toStdString();

    // The triage card: its button stays one line high, its picker's rows are one line each.
    const auto cardHeight = [&](const Place& place) {
        // Builds a card with the given place chosen and returns its preferred height. Each call
        // makes its own card, which is destroyed when the lambda returns.
        AssignCard card(*state, *state->item(QStringLiteral("i-inbox1")), true);
        card.choose(place);
        card.resize(560, card.sizeHint().height());
        card.show();
        return card.sizeHint().height();
    };
    // A place with the cleaned-up topic and group must be no taller than a plain topic without a
    // group, so neither name has added a line to the button.
    EXPECT_EQ(cardHeight({QStringLiteral("alfa"), QStringLiteral("g-top")}),
        cardHeight({QStringLiteral("beta"), std::nullopt}));
    AssignCard card(*state, *state->item(QStringLiteral("i-inbox1")), true);
    card.choose({QStringLiteral("alfa"), QStringLiteral("g-top")});
    card.resize(560, card.sizeHint().height());
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    // openPicker must leave a popup behind, and its OneLineLabels are the picker's rows.
    card.openPicker();
    ASSERT_TRUE(card.pickerPopup());
    QStringList rows;
    for (auto* label : card.pickerPopup()->findChildren<OneLineLabel*>()) {
        if (!label->isVisible())
            continue; // a list replaced, not yet deleted
        EXPECT_FALSE(breaksALine(label->shownText())) << label->shownText().toStdString();
        // At most one font line tall, with one pixel of slack.
        EXPECT_LE(label->height(), QFontMetrics(label->font()).height() + 1)
            << label->shownText().toStdString();
        rows.append(label->shownText());
    }
    // Unlike the menu, the picker shows the & single, because a label shows its text as it is.
    EXPECT_TRUE(rows.contains(QStringLiteral("Alfa & Co"))) << rows.join(u'|').toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("Klienci VIP  stali")))
        << rows.join(u'|').toStdString();
    Snapshot::Sheet sheet;
    sheet.add(QStringLiteral("triage card"), &card);
    sheet.add(QStringLiteral("its picker"), card.pickerPopup());
    // The picker is closed only after both widgets are on the sheet.
    card.closePicker();
    sheet.save(QStringLiteral("control_character_names"));

    // A group inherits its AI mode from a topic named so.
    AIModePicker::Values inherited;
    // With the group scope and inheritFrom set, the first row names the topic inherited from. The
    // line feed in the topic becomes a space here as well.
    inherited.scope = AIModePicker::Scope::group;
    inherited.inheritFrom = topic;
    EXPECT_EQ(
        AIModePicker::rows(inherited).first().title, QStringLiteral("Dziedzicz z „Alfa & Co”"));

    // The one-line forms exist only for display. The stored names still hold their control
    // characters.
    EXPECT_EQ(state->project(QStringLiteral("alfa"))->name, topic) << "stored as it was";
    EXPECT_EQ(state->group(QStringLiteral("g-top"))->group.name, group);
}

// "Przenieś do" with a 96-character topic name: one column, well inside a 1280-point screen, the
// name ending in "…", a group's path keeping its own name and the top-level mark kept whole.
TEST_F(OneLineTitles, MoveMenusShortenLongNamesAndStayOneNarrowColumn) {
    const InterfaceLanguage polish("pl");
    const auto longName = QStringLiteral("Przebudowa i modernizacja domu jednorodzinnego w "
                                         "Gdańsku-Oliwie: dach, elewacja, okna oraz ogród");
    // Guards the length that the test's description relies on.
    ASSERT_EQ(longName.size(), 96);
    state->updateConfig([&](AppConfig& config) {
        // projects[2] gets the long name and two groups, so its topic row and both group rows
        // carry that name.
        config.projects[2].name = longName;
        config.projects[2].groups = QList<ItemGroup>{LibraryFixture::group("g-roof", "Dach"),
            LibraryFixture::group("g-garden", "Ogród i taras")};
    });

    QMenu itemMenu;
    // The item's context menu is searched for the submenu titled with the move label. The ASSERT
    // stops the test if the submenu is not there, instead of running the checks on nothing.
    ItemMenu::addEntries(itemMenu, *state, *state->item(QStringLiteral("i-inbox1")));
    QMenu* moveMenu = nullptr;
    for (const auto* action : itemMenu.actions()) {
        if (action->menu() && action->text() == QStringLiteral("Przenieś do"))
            moveMenu = action->menu();
    }
    ASSERT_TRUE(moveMenu);
    QMenu groupMenu;
    // The move menu for group g-low is held to the same rules as the item's menu.
    MoveMenu::addGroupTargets(groupMenu, *state, QStringLiteral("g-low"));

    Snapshot::Sheet sheet;
    for (auto* menu : {moveMenu, &groupMenu}) {
        QStringList entries;
        for (auto* action : menu->actions()) {
            entries.append(action->text());
            // Every action's left edge must match the first action's. A QMenu too tall for the
            // screen continues in a second column, whose actions start further right.
            EXPECT_EQ(menu->actionGeometry(action).left(),
                menu->actionGeometry(menu->actions().first()).left())
                << "a second column at " << action->text().toStdString();
        }
        // The menu's width must stay at or below 560.
        EXPECT_LE(menu->sizeHint().width(), 560) << entries.join(u'|').toStdString();
        // The first entry starting with the long name is the topic row. The two entries after it
        // are its groups, in the order they were configured.
        const auto topic = entries.indexOf(QRegularExpression(QStringLiteral("^Przebudowa.*")));
        ASSERT_GE(topic, 0) << entries.join(u'|').toStdString();
        EXPECT_TRUE(entries[topic].contains(u'…')) << entries[topic].toStdString();
        EXPECT_TRUE(entries[topic + 1].startsWith(QStringLiteral("    Przebudowa")))
            << entries[topic + 1].toStdString();
        // A group's row shortens the topic part of its path but keeps the group's own name after
        // the slash.
        EXPECT_TRUE(entries[topic + 1].contains(u'…') && entries[topic + 1].endsWith(" / Dach"))
            << entries[topic + 1].toStdString();
        EXPECT_TRUE(entries[topic + 2].endsWith(QStringLiteral("Ogród i taras")))
            << entries[topic + 2].toStdString();
        // The fixture's own short topic and group, with & doubled for the menu, appear
        // unshortened.
        EXPECT_TRUE(entries.contains(QStringLiteral("    Alfa && Co / Klienci")))
            << "short names stay whole";
        sheet.add(menu == moveMenu ? QStringLiteral("item") : QStringLiteral("group"), menu);
    }
    // Only the group menu's first entry is checked for the top-level suffix, which must survive in
    // full.
    EXPECT_TRUE(groupMenu.actions().at(0)->text().endsWith(QStringLiteral(" (najwyższy poziom)")));
    sheet.save(QStringLiteral("move_menu_long_name"));
}
