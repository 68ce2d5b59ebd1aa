/*
 * Tests the top bar against the sidebar library fixture: the breadcrumb trail for each navigation
 * target, the command menu as rebuilt before it shows, and the activity pill with its popover of
 * running jobs and items waiting for analysis. SetUp builds a fresh TopBar over the fixture's
 * shared state. Each test then changes that state (navigation, status files, started
 * transcriptions) and reads back texts, signals, geometry or snapshot images. Several steps run
 * deferred deletions first, because crumbs and popovers that were let go of only disappear once
 * those run.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "mainwindow/activity_indicator.h"
#include "mainwindow/top_bar.h"
#include "sidebar_library.h"
#include "support/eventually.h"
#include "support/interface_language.h"
#include "support/library_fixture.h"
#include "support/snapshot.h"
#include "support/test_home.h"

namespace {

class TopBarTest : public SidebarLibrary {
protected:
    // The theme is applied before the bar is built, so the bar and its snapshots pick it up. The
    // bar is 1000 pixels wide so a three-level trail and the pill fit side by side.
    void SetUp() override {
        SidebarLibrary::SetUp();
        Snapshot::useTheme();
        bar = std::make_unique<TopBar>(*state);
        bar->resize(1000, TopBar::barHeight);
    }

    QStringList crumbTitles() {
        // Crumbs from an earlier navigation stay alive until deferred deletions run, so they are
        // flushed before the current trail is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList titles;
        for (auto* crumb : bar->crumbs())
            titles.append(crumb->text());
        return titles;
    }
    QStringList menuEntries() {
        // The menu fills its entries on aboutToShow, so emitting that signal by hand rebuilds it
        // as opening it would. Separators are read as "---".
        emit bar->commandMenu()->aboutToShow();
        QStringList lines;
        for (const auto* action : bar->commandMenu()->actions())
            lines.append(action->isSeparator() ? QStringLiteral("---") : action->text());
        return lines;
    }
    ActivityIndicator& pill() { return *bar->activityIndicator(); }

    std::unique_ptr<TopBar> bar;
};

// The four fixed commands come first on every page, and kSettings closes the menu: a divider, then
// the settings entry.
const QStringList kCommands{"Nowa notatka (Ctrl+Alt+N)", "Dodaj materiał… (Ctrl+I)",
    "Wklej ze schowka (Ctrl+Shift+V)", "Połączenia (Figma i inne)…"};
const QStringList kSettings{"---", "Ustawienia…"};

} // namespace

TEST_F(TopBarTest, TheBreadcrumbFollowsTheNavigation) {
    const struct {
        Nav nav;
        QStringList titles;
    } cases[] = {
        {Nav::home(), {"Home"}},
        {Nav::trash(), {"Kosz"}},
        {Nav::group(QStringLiteral("g-mid")), {"Alfa & Co", "Klienci", "Umowy"}},
        {Nav::item(QStringLiteral("i-error")), {"Alfa & Co", "Klienci", "Umowy"}},
        {Nav::item(QStringLiteral("gone")), {}},
    };
    // The id "gone" names no item, so its page has an empty trail. An item's trail ends at its
    // innermost group, not at the item itself.
    for (const auto& c : cases) {
        state->setNav(c.nav);
        EXPECT_EQ(crumbTitles(), c.titles) << c.titles.join(" / ").toStdString();
    }

    state->setNav(Nav::item(QStringLiteral("i-error")));
    crumbTitles();
    // Clicking the last crumb of the item's page moves to group g-mid. Clicking the first crumb
    // moves to the project "alfa".
    bar->crumbs().constLast()->click();
    EXPECT_EQ(state->nav, Nav::group(QStringLiteral("g-mid")))
        << "the item is no element: its innermost group leads away from it";
    crumbTitles();
    bar->crumbs().constFirst()->click();
    EXPECT_EQ(state->nav, Nav::project(QStringLiteral("alfa")));
}

TEST_F(TopBarTest, TheCommandMenuAddsTheItemsOwnEntriesOnItsPage) {
    EXPECT_EQ(menuEntries(), kCommands + kSettings);
    state->setNav(Nav::item(QStringLiteral("gone")));
    EXPECT_EQ(menuEntries(), kCommands + kSettings) << "no item entries and no extra divider";

    state->setNav(Nav::item(QStringLiteral("i-error")));
    const auto entries = menuEntries();
    // On an item's page the four commands are followed by a divider, then the item's own entries,
    // with the settings pair still last.
    EXPECT_EQ(entries.mid(0, 5), kCommands + QStringList{"---"});
    EXPECT_TRUE(entries.contains(QStringLiteral("Przenieś do Kosza")));
    EXPECT_EQ(entries.mid(entries.size() - 2), kSettings);

    QSignalSpy settings(bar.get(), &TopBar::settingsRequested);
    // Both the settings entry (last) and the connections entry (index 3) emit settingsRequested,
    // hence the count of two.
    bar->commandMenu()->actions().constLast()->trigger();
    bar->commandMenu()->actions().at(3)->trigger();
    EXPECT_EQ(settings.size(), 2);
}

TEST_F(TopBarTest, ThePillSaysWhatRunsOrWhatWaits) {
    // The fixture starts with exactly one item waiting, so the pill is idle and shows the waiting
    // count.
    ASSERT_EQ(state->readyCount(), 1);
    EXPECT_FALSE(pill().isBusy());
    EXPECT_EQ(pill().text(), QStringLiteral("AI czeka · 1 do analizy"));

    // Once i-ready is marked done nothing is waiting, and the pill falls back to its idle text.
    LibraryFixture::writeStatus(QStringLiteral("i-ready"), "done");
    state->reloadSessions();
    EXPECT_EQ(pill().text(), QStringLiteral("AI bezczynne"));
    pill().togglePopover();
    ASSERT_TRUE(pill().popover());
    EXPECT_EQ(pill().popover()->lines(),
        (QStringList{"Nic nie jest teraz przetwarzane",
            "Transkrypcja działa lokalnie. Claude uruchamia się tylko po kliknięciu „Analizuj”."}));

    // A running transcription makes the pill busy. With one job the pill shows that job's title;
    // with two it shows a count, as in "Pracuję (2)".
    startTranscribing(QStringLiteral("i-done"));
    EXPECT_TRUE(pill().isBusy());
    EXPECT_EQ(pill().text(), QStringLiteral("Transkrypcja (lokalnie)")) << "one job: its title";
    EXPECT_EQ(
        pill().popover()->lines().mid(0, 2), (QStringList{"W toku", "Transkrypcja (lokalnie)"}))
        << "an open popover follows the state";
    startTranscribing(QStringLiteral("i-beta"));
    EXPECT_EQ(pill().text(), QStringLiteral("Pracuję (2)"));
}

TEST_F(TopBarTest, ThePopoverListsAtMostEightWaitingItemsAndLeadsToThem) {
    // This writes eleven ready items, r-00 to r-10, one minute apart. With the fixture's i-ready
    // that makes twelve waiting items, the number in the heading.
    for (int n = 0; n < 11; ++n) {
        const auto id = QStringLiteral("r-%1").arg(n, 2, 10, QChar(u'0'));
        LibraryFixture::writeItem(id, QStringLiteral("beta"), std::nullopt,
            QDateTime(QDate(2024, 4, 1), QTime(8, n), Qt::UTC),
            [&](SessionMeta& meta) { meta.title = QStringLiteral("Czeka ") + id; });
        LibraryFixture::writeStatus(id, "ready");
    }
    state->reloadSessions();
    startTranscribing(QStringLiteral("i-done"));
    EXPECT_TRUE(pill().isBusy()) << "jobs and waiting items: the busy form";
    pill().togglePopover();
    auto* popover = pill().popover();
    ASSERT_TRUE(popover);
    const auto lines = popover->lines();
    // The heading sits after the job section: a line at index 0, then the job title at index 1,
    // then a divider.
    const auto heading = lines.indexOf(QStringLiteral("Czeka na „Analizuj” (12)"));
    ASSERT_GT(heading, 0) << lines.join(" | ").toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("Transkrypcja (lokalnie)"));
    EXPECT_EQ(lines[heading - 1], QStringLiteral("---"));
    // r-10 has the latest time, so it is listed first.
    EXPECT_EQ(lines.mid(heading + 1, 8).constFirst(), QStringLiteral("Czeka r-10"));
    // With the heading at index h, the list ends at h + 1 + 8 + 1: eight rows and one closing
    // note. The other four waiting items are not listed.
    EXPECT_EQ(lines.size(), heading + 1 + 8 + 1) << "eight rows, then the closing note";

    EXPECT_TRUE(popover->clickRow(QStringLiteral("Czeka r-10")));
    EXPECT_EQ(state->nav, Nav::item(QStringLiteral("r-10")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(pill().popover()) << "a row that navigates closes the popover";
}

TEST_F(TopBarTest, OnlyAJobWithADestinationNavigatesAndClosesThePopover) {
    // A question being answered has no page of its own.
    state->processing.asks.insert(
        QStringLiteral("home"), AskResult{QStringLiteral("Co nowego?"), std::nullopt, true});
    emit state->asksChanged();
    startTranscribing(QStringLiteral("i-done"));
    pill().togglePopover();
    auto* popover = pill().popover();
    ASSERT_TRUE(popover);

    // The answering-a-question row accepts the click, but navigation stays at home and the popover
    // stays open.
    EXPECT_TRUE(popover->clickRow(QStringLiteral("Claude odpowiada na pytanie")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(state->nav, Nav::home());
    EXPECT_TRUE(pill().popover()) << "an inert row leaves the popover open";

    EXPECT_TRUE(popover->clickRow(QStringLiteral("Transkrypcja (lokalnie)")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(state->nav, Nav::item(QStringLiteral("i-done")));
    EXPECT_FALSE(pill().popover());
}

TEST_F(TopBarTest, Snapshot) {
    state->setNav(Nav::group(QStringLiteral("g-mid")));
    startTranscribing(QStringLiteral("i-done"));
    bar->show();
    settleEvents();
    Snapshot::Sheet sheet;
    sheet.add(QStringLiteral("three-level breadcrumb, one job running"), bar.get());
    pill().togglePopover();
    settleEvents();
    sheet.add(QStringLiteral("its popover"), pill().popover());
    state->setNav(Nav::home());
    startTranscribing(QStringLiteral("i-beta"));
    settleEvents();
    sheet.add(QStringLiteral("Home, two jobs"), bar.get());
    sheet.save(QStringLiteral("top_bar"));
}

// Two navigations follow each other with no deferred deletions in between. The groups' crumbs
// still exist at that point, so the test counts only visible buttons, leaving out the pill and
// tool buttons.
TEST_F(TopBarTest, OnlyTheCurrentTrailShowsEvenBeforeTheOldOneIsDeleted) {
    bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    // A modal message runs its own loop, which deletes nothing the bar let go of before it.
    state->setNav(Nav::group(QStringLiteral("g-mid")));
    state->setNav(Nav::trash());
    QStringList shown;
    for (auto* crumb : bar->findChildren<QAbstractButton*>()) {
        if (crumb->isVisible() && crumb != &pill() && !crumb->inherits("QToolButton"))
            shown.append(crumb->text());
    }
    EXPECT_EQ(shown, QStringList{"Kosz"});
}

TEST_F(TopBarTest, ThePillIsAsWideAsItsText) {
    // 214 written items plus the fixture's i-ready give 215 waiting, a long label for the pill.
    for (int n = 0; n < 214; ++n) {
        const auto id = QStringLiteral("w-%1").arg(n, 3, 10, QChar(u'0'));
        LibraryFixture::writeItem(id, QStringLiteral("beta"), std::nullopt,
            QDateTime(QDate(2024, 4, 1), QTime(8, 0)).addSecs(n), [](SessionMeta&) {});
        LibraryFixture::writeStatus(id, "ready");
    }
    state->reloadSessions();
    bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    EXPECT_EQ(pill().text(), QStringLiteral("AI czeka · 215 do analizy"));
    // The width follows the size hint only after layout has run, so the test waits up to 20000 ms
    // for them to match.
    EXPECT_EVENTUALLY(pill().width() == pill().sizeHint().width(), 20000);
    // At least 24 pixels of padding around the measured text.
    EXPECT_GE(pill().width(), QFontMetrics(pill().font()).horizontalAdvance(pill().text()) + 24);
}

TEST_F(TopBarTest, ThePopoverNearTheWindowsRightEdgeStaysInsideTheWindow) {
    startTranscribing(QStringLiteral("i-done"));
    Snapshot::Sheet sheet;
    // Both interface languages are checked, since the label width, and so the popover's place near
    // the edge, differs between them.
    for (const char* language : {"pl", "en"}) {
        const InterfaceLanguage shown(language);
        // A window narrower than the screen, the bar across its top: the pill sits at the
        // window's right edge.
        QWidget window;
        window.setAutoFillBackground(true);
        // The window is 640 pixels wide and starts at x = 40, so the pill ends near x = 680, well
        // inside a wider screen.
        window.setGeometry(40, 30, 640, 420);
        auto* top = new TopBar(*state, &window);
        top->setGeometry(0, 0, window.width(), TopBar::barHeight);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        auto& indicator = *top->activityIndicator();
        indicator.togglePopover();
        auto* popover = indicator.popover();
        ASSERT_TRUE(popover);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
        // Inside the window's frame (the offscreen platform frames even a popup by a pixel or two).
        EXPECT_TRUE(window.frameGeometry().contains(popover->geometry())) << language;

        QImage picture = window.grab().toImage();
        QPainter painter(&picture);
        // The popover is a window of its own and is missing from the window's grab. It is painted
        // in at its offset from the window.
        painter.drawImage(popover->pos() - window.pos(), popover->grab().toImage());
        painter.end();
        sheet.add(QStringLiteral("popover at the right edge (%1)").arg(language), picture);
        popover->close();
    }
    sheet.save(QStringLiteral("activity_popover_right_edge"));
}
