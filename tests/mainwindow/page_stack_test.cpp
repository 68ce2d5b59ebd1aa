/*
 * Tests PageStack, which shows one page for the app state's current navigation, built by the
 * factory registered for the navigation's kind. The tests drive it only through state.setNav and
 * reloadSessions, and they observe currentPage, visibility and deleted pages. A page is built as
 * soon as the navigation changes, it is shown on a later turn of the event loop, and the page it
 * replaces goes through deferred deletion. nextTurn and deleteDeferred perform those two later
 * steps explicitly, and TestPage keeps the navigation each page was built for.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "appstate/app_state.h"
#include "mainwindow/pages/page_stack.h"
#include "support/library_fixture.h"

namespace {

// A stand-in page: a button that remembers the value it was built for.
class TestPage : public QPushButton {
public:
    explicit TestPage(const Nav& nav)
        : nav(nav) { }
    const Nav nav;
};

void deleteDeferred() {
    // Delivers pending DeferredDelete events at once, so objects given to deleteLater are gone by
    // the time it returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// One turn of the event loop: what is posted, then the timers that are due.
void nextTurn() {
    QCoreApplication::processEvents();
}

TEST(PageStack, BuildsThePageOfTheNavigationWhenAskedAndOnlyKindsThatHaveOne) {
    AppState state;
    state.setNav(Nav::home());
    QList<Nav> built;
    const auto testPage = [&](AppState&, const Nav& nav) {
        built.append(nav);
        return new TestPage(nav);
    };
    // Only home and project have factories here.
    PageStack stack(state, {{Nav::Kind::home, testPage}, {Nav::Kind::project, testPage}});
    stack.resize(400, 300);
    stack.show();
    EXPECT_EQ(built, QList<Nav>{Nav::home()}) << "nothing is built ahead of time";
    // A QPointer turns null when its page is deleted, which lets the test see the page go.
    QPointer<QWidget> home = stack.currentPage();
    ASSERT_TRUE(home);
    EXPECT_TRUE(home->isVisible());
    EXPECT_EQ(home->geometry(), stack.rect());

    state.setNav(Nav::project("a"));
    // The same navigation set twice in a row builds only one page.
    state.setNav(Nav::project("a"));
    nextTurn();
    EXPECT_EQ(built.size(), 2) << "the same value keeps its page";
    auto* project = static_cast<TestPage*>(stack.currentPage());
    EXPECT_EQ(project->nav, Nav::project("a"));
    EXPECT_TRUE(project->isVisible());
    EXPECT_EQ(project->geometry(), stack.rect());
    deleteDeferred();
    EXPECT_FALSE(home) << "the page left behind is gone";

    state.setNav(Nav::project("b"));
    nextTurn();
    EXPECT_EQ(static_cast<TestPage*>(stack.currentPage())->nav, Nav::project("b"));
    EXPECT_EQ(built.size(), 3) << "another project starts afresh";

    state.setNav(Nav::trash());
    // currentPage is null right away. The old page's removal waits for the later turn and the
    // deferred deletion.
    EXPECT_EQ(stack.currentPage(), nullptr) << "a kind without a page shows an empty area";
    nextTurn();
    deleteDeferred();
    EXPECT_TRUE(stack.findChildren<QWidget*>().isEmpty());
}

TEST(PageStack, OnScreenTheOldPageStaysUntilTheNewOneIsShownInTheNextTurn) {
    AppState state;
    state.setNav(Nav::home());
    const auto testPage = [](AppState&, const Nav& nav) { return new TestPage(nav); };
    PageStack stack(state, {{Nav::Kind::home, testPage}, {Nav::Kind::project, testPage}});
    stack.resize(400, 300);
    stack.show();
    QPointer<QWidget> home = stack.currentPage();

    state.setNav(Nav::project("a"));
    QPointer<QWidget> passedBy = stack.currentPage();
    ASSERT_TRUE(passedBy);
    EXPECT_FALSE(passedBy->isVisible()) << "built at once, shown later";
    EXPECT_TRUE(home->isVisible()) << "the old page stays on screen meanwhile";

    // What waits in the queue (input, a reload) is handled before the page shows.
    bool newPageShownFirst = true;
    // Queued before the second setNav, so it runs in the next turn ahead of the show. It records
    // whether the page passed by had been made visible by then.
    QMetaObject::invokeMethod(
        &stack, [&] { newPageShownFirst = passedBy && passedBy->isVisible(); },
        Qt::QueuedConnection);
    state.setNav(Nav::project("b"));
    QPointer<QWidget> shown = stack.currentPage();
    nextTurn();
    EXPECT_FALSE(newPageShownFirst);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(static_cast<TestPage*>(shown.data())->nav, Nav::project("b"));
    deleteDeferred();
    EXPECT_FALSE(home);
    EXPECT_FALSE(passedBy) << "a page the navigation passed by is never shown and is gone";
    EXPECT_EQ(stack.findChildren<TestPage*>().size(), 1);
}

TEST(PageStack, APageMayNavigateAwayFromItself) {
    AppState state;
    state.setNav(Nav::home());
    PageStack stack(state, {{Nav::Kind::home, [](AppState& state, const Nav& nav) {
                                 auto* page = new TestPage(nav);
                                 // The click changes the navigation from inside the page's own
                                 // signal. The page is gone only after the deferred deletion
                                 // below.
                                 QObject::connect(page, &QPushButton::clicked,
                                     [&state] { state.setNav(Nav::trash()); });
                                 return page;
                             }}});
    stack.resize(400, 300);
    stack.show();
    QPointer<QWidget> home = stack.currentPage();
    QTest::mouseClick(home, Qt::LeftButton);
    EXPECT_EQ(stack.currentPage(), nullptr);
    nextTurn();
    deleteDeferred();
    EXPECT_FALSE(home);
}

TEST(PageStack, TheHomePageStandsInForAnItemNotYetLoaded) {
    // The config has project p, but there is no item named later yet.
    LibraryFixture::writeConfig(LibraryFixture::configWith({LibraryFixture::project("p", "P")}));
    AppState state;
    PageStack stack(state,
        {{Nav::Kind::home, [](AppState&, const Nav&) { return new TestPage(Nav::home()); }},
            {Nav::Kind::item, [](AppState&, const Nav& nav) { return new TestPage(nav); }}});
    const auto shown = [&] { return static_cast<TestPage*>(stack.currentPage())->nav; };
    // The item is not loaded yet, so the page built by the home factory is shown.
    state.setNav(Nav::item(QStringLiteral("later")));
    EXPECT_EQ(shown(), Nav::home()) << "the navigation itself is kept";
    EXPECT_EQ(state.nav, Nav::item(QStringLiteral("later")));

    LibraryFixture::writeItem(QStringLiteral("later"), QStringLiteral("p"));
    // Once the item is written and the sessions reload, the item's page replaces the home page.
    state.reloadSessions();
    EXPECT_EQ(shown(), Nav::item(QStringLiteral("later")));
    QPointer<QWidget> itemPage = stack.currentPage();
    // A second reload with the same navigation leaves the same page object in place.
    state.reloadSessions();
    EXPECT_EQ(stack.currentPage(), itemPage.data()) << "a reload keeps the item's page";
}

} // namespace
