#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QMenu>
#include <QTest>

#include "crowded_library.h"
#include "itempage/assign_card.h"
#include "itempage/item_page.h"
#include "look/one_line_label.h"
#include "look/paragraph.h"
#include "look/plain_text.h"
#include "look/settled_layout.h"
#include "mainwindow/activity_indicator.h"
#include "mainwindow/main_window.h"
#include "mainwindow/page_title.h"
#include "mainwindow/pages/page_stack.h"
#include "mainwindow/sidebar_view.h"
#include "mainwindow/sources_bar.h"
#include "mainwindow/top_bar.h"
#include "page_fit.h"
#include "processing/account.h"
#include "processing/views/ai_mode_picker.h"
#include "support/eventually.h"
#include "support/interface_language.h"
#include "support/snapshot.h"
#include "support/test_desktop.h"

namespace {

constexpr QRect kFree{0, 0, 800, 600};

// The main window with its top bar and its sidebar at the default width, placed by itself in
// an 800 × 600 free area, on the crowded library.
class SmallScreen : public CrowdedLibrary {
protected:
    void SetUp() override {
        CrowdedLibrary::SetUp();
        Snapshot::useTheme();
        ASSERT_TRUE(panel.applied());
    }

    std::unique_ptr<MainWindow> openWindow() {
        auto window = std::make_unique<MainWindow>(*state, account);
        window->setTopBar([](AppState& shown) { return new TopBar(shown); });
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get(), TestDesktop::patienceMs));
        EXPECT_EQ(window->geometry(), kFree);
        return window;
    }

    // The page of `nav`, shown and laid out.
    static QWidget& show(AppState& state, MainWindow& window, const Nav& nav) {
        state.setNav(nav);
        settleEvents();
        settleLayouts(window);
        return *window.pageStack()->currentPage();
    }

    // A popover or menu that opened: exposed, wholly inside the free area, with all of its texts
    // shown.
    static void expectInside(QWidget* popup, const char* what) {
        ASSERT_TRUE(popup) << what;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup, 20000)) << what;
        settleLayouts(*popup);
        EXPECT_TRUE(kFree.contains(popup->geometry()))
            << what << ": " << TestDesktop::text(popup->geometry());
        EXPECT_EQ(PageFit::cutWithoutEllipsis(*popup), QStringList()) << what;
        EXPECT_EQ(PageFit::cutShort(*popup), QStringList()) << what;
    }

    const TestDesktop::FreeArea panel{kFree};
    Account account;
};

// The inbox's heading "Do przypisania" shows both its words, the topic page (with three design
// files, a state, a proposal and an error) fits the window's width, and a design file's long
// name ends in "…" in its popover's title.
TEST_F(SmallScreen, TheTriageHeadingTheTopicPageAndTheFigmaPopoverFit) {
    for (const char* language : {"pl", "en"}) {
        const InterfaceLanguage shown(language);
        auto window = openWindow();
        Snapshot::Sheet sheet;

        auto& inbox = show(*state, *window, Nav::inbox());
        const auto* heading = inbox.findChild<PageTitle*>()->findChild<Paragraph*>();
        ASSERT_TRUE(heading);
        EXPECT_GE(heading->height(), heading->heightForWidth(heading->width())) << language;
        EXPECT_EQ(PageFit::wholePage(inbox), QStringList()) << language;
        sheet.add(QStringLiteral("inbox"), window->grab().toImage());

        auto& topic = show(*state, *window, Nav::project(QStringLiteral("alfa")));
        EXPECT_EQ(PageFit::wholePage(topic), QStringList()) << language;
        sheet.add(QStringLiteral("topic"), window->grab().toImage());

        auto* chip = topic.findChild<SourcesBar*>()->chips().last();
        EXPECT_EQ(chip->toolTip(), plainToolTip(chip->file().name)) << "the name, whole";
        chip->click();
        expectInside(chip->popover(), "Figma popover");
        const auto* title = chip->popover()->findChild<OneLineLabel*>();
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text(), chip->file().name);
        EXPECT_TRUE(title->shownText().endsWith(u'…')) << title->shownText().toStdString();
        EXPECT_LE(QFontMetricsF(title->font()).horizontalAdvance(title->shownText()),
            title->contentsRect().width());
        EXPECT_TRUE(chip->popover()->rect().contains(
            QRect(title->mapTo(chip->popover(), QPoint(0, 0)), title->size())));
        sheet.add(QStringLiteral("Figma popover"), chip->popover()->grab().toImage());
        chip->popover()->close();
        sheet.save(QStringLiteral("small_screen_") + QString::fromLatin1(language));
    }
}

// The other popovers and menus of the pages open inside the free area, and what they say on one
// line is shortened with "…" where it does not fit.
TEST_F(SmallScreen, PopoversAndMenusStayInsideAndShortenWhatDoesNotFit) {
    for (const char* language : {"pl", "en"}) {
        const InterfaceLanguage shown(language);
        auto window = openWindow();
        Snapshot::Sheet sheet;

        // A group inherits the AI mode of its topic, named at length in the first row.
        auto& group = show(*state, *window, Nav::group(QStringLiteral("g-top")));
        auto* picker = group.findChild<AIModePicker*>();
        QTest::mouseClick(picker, Qt::LeftButton);
        expectInside(picker->popover(), "AI mode popover");
        const auto* inherit = picker->popover()->findChild<OneLineLabel*>();
        ASSERT_TRUE(inherit);
        EXPECT_TRUE(inherit->shownText().endsWith(u'…')) << inherit->shownText().toStdString();
        sheet.add(QStringLiteral("AI mode"), picker->popover()->grab().toImage());
        picker->popover()->close();

        auto* activity = static_cast<TopBar*>(window->topBar())->activityIndicator();
        activity->togglePopover();
        expectInside(activity->popover(), "activity popover");
        sheet.add(QStringLiteral("activity"), activity->popover()->grab().toImage());
        activity->togglePopover();

        auto& item = show(*state, *window, Nav::item(QStringLiteral("i-inbox1")));
        auto* card = qobject_cast<ItemPage*>(&item)->assignCard();
        ASSERT_TRUE(card);
        card->openPicker();
        expectInside(card->pickerPopup(), "\"Przypisz\" picker");
        sheet.add(QStringLiteral("\"Przypisz\""), card->pickerPopup()->grab().toImage());
        card->closePicker();

        auto* menu = window->sidebar()->placeMenu(Nav::item(QStringLiteral("i-long")));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(kFree.bottomRight() - QPoint(60, 40));
        expectInside(menu, "item menu");
        QMenu* targets = nullptr;
        for (auto* action : menu->actions()) {
            if (action->menu() && action->menu()->actions().size() > 3)
                targets = action->menu();
        }
        ASSERT_TRUE(targets) << "\"Przenieś do\"";
        for (auto* action : menu->actions()) {
            if (action->menu() == targets)
                menu->setActiveAction(action);
        }
        QTest::keyClick(menu, Qt::Key_Right);
        expectInside(targets, "\"Przenieś do\" menu");
        sheet.add(QStringLiteral("\"Przenieś do\""), targets->grab().toImage());
        menu->close();
        settleEvents();
        sheet.save(QStringLiteral("small_screen_popovers_") + QString::fromLatin1(language));
    }
}

} // namespace
