/*
 * Checks AppState's start-up, the listing and reloading of the library, the change notices that
 * views read, configuration writes, navigation memory and small formatting helpers. Each test
 * writes a configuration and item folders into the test home before it constructs AppState,
 * because construction reads the library. With FirstLoad::inBackground, that first read runs off
 * the calling thread. Views compare itemsRevision with itemsChangeSince to learn which ids, rows
 * and places a change touched. When the answer is empty, they must treat everything as changed.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include "appstate/app_state.h"
#include "library/localization.h"
#include "library/paths.h"
#include "support/eventually.h"
#include "support/library_fixture.h"
#include "support/test_home.h"

using namespace LibraryFixture;

namespace {

// Every item gets the same UTC date, so their order in the listing depends only on the hour.
QDateTime at(int hour) {
    return QDateTime(QDate(2024, 3, 2), QTime(hour, 0), Qt::UTC);
}

TEST(AppStateStartup, EmptyHomeGivesDefaultLibraryAndWritesNothingElse) {
    // Without a configuration, the default document is both used and written, and the sessions
    // folder is created.
    AppState state;
    EXPECT_EQ(state.config, AppConfig::defaultDocument());
    EXPECT_TRUE(QFileInfo(Paths::sessions()).isDir());
    EXPECT_EQ(TestHome::readFile(QStringLiteral("Vessamoor/config.json")),
        AppConfig::defaultDocument().encode());
    EXPECT_TRUE(state.sessions.isEmpty());
    EXPECT_EQ(state.nav, Nav::home());
}

TEST(AppStateStartup, LoadsFixtureLibrarySortedAndSplit) {
    writeConfig(configWith({project(QStringLiteral("p"), QStringLiteral("P"))}));
    // The two items made at 9:00 show how ties are broken: "a-same" comes before "b-same",
    // whatever the order they were written in.
    writeItem(QStringLiteral("b-same"), QStringLiteral("p"), std::nullopt, at(9));
    writeItem(QStringLiteral("a-same"), QStringLiteral("p"), std::nullopt, at(9));
    writeItem(QStringLiteral("newest"), QStringLiteral("_inbox"), std::nullopt, at(12));
    // A folder whose name starts with a dot is still listed as an item.
    writeItem(QStringLiteral(".hidden"), QStringLiteral("p"), std::nullopt, at(8));
    writeItem(QStringLiteral("gone"), QStringLiteral("p"), std::nullopt, at(11),
        [](SessionMeta& meta) { meta.trashed = true; });
    writeItem(QStringLiteral("kept"), QStringLiteral("p"), std::nullopt, at(10),
        [](SessionMeta& meta) { meta.trashed = false; });
    // A folder without item metadata is left out of the listing.
    QDir().mkpath(Paths::sessions() + QStringLiteral("/not-an-item"));
    const auto before = TestHome::readFile(QStringLiteral("Vessamoor/config.json"));

    AppState state;
    // Newest first. "gone" is marked trashed and goes to trashedItems instead, while "kept",
    // marked explicitly as not trashed, stays listed.
    EXPECT_EQ(
        idsOf(state.sessions), (QStringList{"newest", "kept", "a-same", "b-same", ".hidden"}));
    ASSERT_EQ(state.trashedItems.size(), 1);
    EXPECT_EQ(state.trashedItems.first().id, QStringLiteral("gone"));
    EXPECT_EQ(TestHome::readFile(QStringLiteral("Vessamoor/config.json")), before)
        << "start-up writes no configuration";
}

TEST(AppStateStartup, LoadsInTheBackgroundAndReloadsThatCameMeanwhileFollow) {
    writeConfig(configWith({project(QStringLiteral("p"), QStringLiteral("P"))}));
    writeItem(QStringLiteral("first"), QStringLiteral("p"), std::nullopt, at(9));

    AppState state(AppState::FirstLoad::inBackground);
    QSignalSpy finished(&state, &AppState::loadFinished);
    // While the background load runs, the list is still empty and isLoading is true.
    EXPECT_TRUE(state.isLoading());
    EXPECT_TRUE(state.sessions.isEmpty());
    writeItem(QStringLiteral("second"), QStringLiteral("p"), std::nullopt, at(10));
    // A reload asked for during the load is not lost: once loadFinished arrives, the list also
    // holds "second", which was written after the load began.
    state.reloadSessions(); // as processing asks while the first load runs

    ASSERT_TRUE(finished.wait(10000));
    EXPECT_FALSE(state.isLoading());
    EXPECT_EQ(idsOf(state.sessions), (QStringList{"second", "first"}));
}

TEST(AppStateReload, InTheBackgroundFoldsRequestsAndNeverShowsAnOlderListing) {
    writeConfig(configWith({project(QStringLiteral("p"), QStringLiteral("P"))}));
    writeItem(QStringLiteral("first"), QStringLiteral("p"), std::nullopt, at(9));
    AppState state;
    QSignalSpy changed(&state, &AppState::itemsChanged);

    // Requests while one runs are folded into one more, which sees what came meanwhile.
    writeItem(QStringLiteral("second"), QStringLiteral("p"), std::nullopt, at(10));
    // Three background requests come while one listing runs. They are folded so that at most two
    // itemsChanged notices follow, and the last listing sees "third".
    state.reloadSessionsInBackground();
    writeItem(QStringLiteral("third"), QStringLiteral("p"), std::nullopt, at(11));
    state.reloadSessionsInBackground();
    state.reloadSessionsInBackground();
    EXPECT_EVENTUALLY_EQ(idsOf(state.sessions), (QStringList{"third", "second", "first"}), 10000);
    QTest::qWait(200);
    EXPECT_LE(changed.size(), 2);

    // A reload at once supersedes a background listing that read the library before it.
    state.reloadSessionsInBackground();
    // Sleeping on the thread without running events lets the background listing finish while its
    // result stays undelivered.
    QThread::msleep(300); // the background listing is done, its result not yet delivered
    QDir(Paths::sessions() + QStringLiteral("/third")).removeRecursively();
    // The immediate reload reads the library after "third" was removed. The background result read
    // earlier must then be dropped, not shown over it.
    state.reloadSessions();
    EXPECT_EQ(idsOf(state.sessions), (QStringList{"second", "first"}));
    QTest::qWait(300);
    EXPECT_EQ(idsOf(state.sessions), (QStringList{"second", "first"}))
        << "the older background listing was dropped";
}

TEST(AppStateReload, TellsViewsWhatChangedWhereItStands) {
    writeConfig(configWith({project(QStringLiteral("p"), QStringLiteral("P")),
        project(QStringLiteral("q"), QStringLiteral("Q"))}));
    writeItem(QStringLiteral("a"), QStringLiteral("p"), std::nullopt, at(9));
    writeItem(QStringLiteral("b"), QStringLiteral("p"), std::nullopt, at(10));
    AppState state;
    const Place inP{QStringLiteral("p"), std::nullopt};
    const Place inQ{QStringLiteral("q"), std::nullopt};

    // An edit: its item, its row and its place.
    auto seen = state.itemsRevision();
    state.setTitle(QStringLiteral("Nowy"), *state.item(QStringLiteral("a")));
    auto change = state.itemsChangeSince(seen);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->ids, QSet<QString>{"a"});
    // Row 1 because "b", made at 10:00, is newer and listed first.
    EXPECT_EQ(change->rows, QList<qsizetype>{1});
    EXPECT_FALSE(change->moved);
    // The change reaches the project page that holds "a" and the page of "a" itself, but not
    // another project, the inbox or another item's page.
    EXPECT_TRUE(state.reaches(*change, Nav::project(QStringLiteral("p"))));
    EXPECT_FALSE(state.reaches(*change, Nav::project(QStringLiteral("q"))));
    EXPECT_FALSE(state.reaches(*change, Nav::inbox()));
    EXPECT_TRUE(state.reaches(*change, Nav::item(QStringLiteral("a"))));
    EXPECT_FALSE(state.reaches(*change, Nav::item(QStringLiteral("b"))));

    // A view that missed a change learns nothing: anything may have changed for it.
    state.setTitle(QStringLiteral("Inny"), *state.item(QStringLiteral("b")));
    // Two changes have happened since the saved revision, so no detailed answer is given.
    EXPECT_FALSE(state.itemsChangeSince(seen));

    // A move reaches both places.
    seen = state.itemsRevision();
    // A move lists both the old place and the new place of the item.
    state.move(*state.item(QStringLiteral("b")), QStringLiteral("q"), std::nullopt);
    change = state.itemsChangeSince(seen);
    ASSERT_TRUE(change);
    EXPECT_TRUE(change->moved);
    EXPECT_TRUE(change->places.contains(inP));
    EXPECT_TRUE(change->places.contains(inQ));

    // A reload that keeps the items in their order tells the items it read again (all of
    // them, so young), with their status derived anew; a new item changes the order.
    writeStatus(QStringLiteral("a"), "ready");
    seen = state.itemsRevision();
    state.reloadSessions();
    change = state.itemsChangeSince(seen);
    ASSERT_TRUE(change);
    EXPECT_TRUE(change->ids.contains(QStringLiteral("a")));
    EXPECT_FALSE(change->moved);
    EXPECT_EQ(state.item(QStringLiteral("a"))->status, SessionStatus::ready);
    // A new item shifts the rows, so the reload gives no detailed change.
    writeItem(QStringLiteral("c"), QStringLiteral("p"), std::nullopt, at(11));
    seen = state.itemsRevision();
    state.reloadSessions();
    EXPECT_FALSE(state.itemsChangeSince(seen));
    EXPECT_EQ(state.item(QStringLiteral("c"))->id, QStringLiteral("c"));
}

TEST(AppStateConfig, WritesOnlyWhenChangedAndAlwaysAppliesLanguage) {
    AppState state;
    const auto path = Paths::config();
    QFile::remove(path);

    auto same = state.config;
    // The copy is meant to equal the document in memory, so setConfig writes nothing.
    same.uiLanguage = std::nullopt;
    UILang::setSetting(QStringLiteral("en"));
    state.setConfig(same);
    EXPECT_FALSE(QFileInfo::exists(path)) << "an equal document writes no file";
    // The language is still applied from the document even though nothing is written: the "en" set
    // just before is replaced by an empty setting.
    EXPECT_EQ(UILang::setting(), QString()) << "the language is re-applied all the same";

    int changes = 0;
    QObject::connect(&state, &AppState::configChanged, [&] { ++changes; });
    // One updateConfig emits configChanged once, applies the new language and writes a file that
    // decodes to the document in memory.
    state.updateConfig([](AppConfig& config) {
        config.projects[0].name = QStringLiteral("Nowa nazwa");
        config.uiLanguage = QStringLiteral("en");
    });
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(UILang::setting(), QStringLiteral("en"));
    const auto written
        = AppConfig::decode(TestHome::readFile(QStringLiteral("Vessamoor/config.json")));
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(*written, state.config);
}

TEST(AppStateConfig, BrokenConfigIsKeptAsideAtStartAndItsPlaceNamed) {
    TestHome::writeFile(QStringLiteral("Vessamoor/config.json"), "{ not json");
    AppState state;
    // The unreadable file is renamed aside with a "broken-" suffix, its content kept, and start-up
    // goes on with the default document.
    const auto aside = QDir(Paths::root()).entryList({QStringLiteral("config.json.broken-*")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(state.brokenConfigKept, QDir(Paths::root()).filePath(aside.first()));
    EXPECT_EQ(TestHome::readFile(QStringLiteral("Vessamoor/") + aside.first()), "{ not json");
    EXPECT_EQ(state.config, AppConfig::defaultDocument());

    // The first write after this creates no second aside copy, and the new file decodes.
    state.setAIMode(AIMode::off, QStringLiteral("pellix"));
    EXPECT_EQ(QDir(Paths::root()).entryList({QStringLiteral("config.json.broken-*")}), aside);
    EXPECT_TRUE(AppConfig::decode(TestHome::readFile(QStringLiteral("Vessamoor/config.json"))));
    // A fresh AppState finds a valid file, so it reports no kept copy.
    EXPECT_FALSE(AppState().brokenConfigKept) << "told once";
}

TEST(AppStateConfig, FailedWriteIsShownAndTheChangeStaysInMemory) {
    AppState state;
    QStringList errors;
    QObject::connect(
        &state, &AppState::errorShown, [&](const QString& message) { errors.append(message); });
    // A file in the library folder's place: nothing can be written inside it.
    ASSERT_TRUE(QDir().rename(Paths::root(), Paths::root() + QStringLiteral("-away")));
    TestHome::writeFile(QStringLiteral("Vessamoor"), "in the way");

    state.setAIMode(AIMode::off, QStringLiteral("pellix"));
    // The change stays in memory although the write failed. The message nests the file error,
    // including the system's own text for ENOTDIR, inside the save-failed template.
    EXPECT_EQ(state.aiMode(QStringLiteral("pellix")), AIMode::off);
    EXPECT_EQ(errors,
        QStringList{L(QStringLiteral("Nie udało się zapisać: {}"),
            {L(QStringLiteral("nie można zapisać pliku {}"), {Paths::config()})
                + QStringLiteral(" (") + QString::fromLocal8Bit(::strerror(ENOTDIR)) + u')'})});
}

TEST(AppStateNav, RemembersTheProjectAPagePointsInto) {
    writeConfig(configWith({project(QStringLiteral("p"), QStringLiteral("P"),
        {group(QStringLiteral("g-1"), QStringLiteral("G"))})}));
    writeItem(QStringLiteral("i1"), QStringLiteral("p"), QStringLiteral("g-1"));
    writeItem(QStringLiteral("i2"), QStringLiteral("_inbox"));
    AppState state;
    // Settles background work before it reads the setting, which is stored in QSettings as
    // lastProjectId.
    const auto last = [] {
        settleBackgroundWork();
        return QSettings().value(QStringLiteral("lastProjectId")).toString();
    };

    // An id is remembered even when no project has it.
    state.setNav(Nav::project(QStringLiteral("nieznany")));
    EXPECT_EQ(last(), QStringLiteral("nieznany"));
    // Pages with no project behind them leave the remembered id as it is, and so does an item that
    // sits in the inbox.
    for (const auto& page : {Nav::home(), Nav::inbox(), Nav::trash(), Nav::group("g-none"),
             Nav::item("missing"), Nav::item("i2")}) {
        state.setNav(page);
        EXPECT_EQ(last(), QStringLiteral("nieznany"));
    }
    // An item page remembers its item's project.
    state.setNav(Nav::item(QStringLiteral("i1")));
    EXPECT_EQ(last(), QStringLiteral("p"));
}

TEST(AppStateReload, VanishedItemPageGoesHomeButProjectPageStays) {
    const auto dir = writeItem(QStringLiteral("i1"), QStringLiteral("brindleway"));
    AppState state;
    // The item "i1" is then deleted from disk, so after the reload its page has nothing to show
    // and the state goes home.
    state.setNav(Nav::item(QStringLiteral("i1")));
    QDir(dir).removeRecursively();
    state.reloadSessions();
    EXPECT_EQ(state.nav, Nav::home());

    // A project page stays after a reload even when no project has that id.
    state.setNav(Nav::project(QStringLiteral("deleted")));
    state.reloadSessions();
    EXPECT_EQ(state.nav, Nav::project(QStringLiteral("deleted")));
}

TEST(AppStateRecording, CallbackOnlyOnChange) {
    AppState state;
    QList<bool> told;
    QObject::connect(
        &state, &AppState::recordingChanged, [&] { told.append(state.recording.isRecording); });
    // The repeated true emits nothing.
    state.setRecording(true);
    state.setRecording(true);
    state.setRecording(false);
    EXPECT_EQ(told, (QList<bool>{true, false}));
}

TEST(AppStateFormat, MinutesAndSeconds) {
    // Seconds are cut off, not rounded, so 59.9 gives 0:59. 3725.9 gives 62:05, because 3725 is 62
    // × 60 + 5, and minutes never roll over into hours.
    EXPECT_EQ(AppState::format(59.9), QStringLiteral("0:59"));
    EXPECT_EQ(AppState::format(60), QStringLiteral("1:00"));
    EXPECT_EQ(AppState::format(3725.9), QStringLiteral("62:05"));
}

TEST(AppStatePathName, InboxUnknownAndNested) {
    writeConfig(configWith({project(QStringLiteral("p"), QStringLiteral("Projekt"),
        {group(QStringLiteral("g-a"), QStringLiteral("A")),
            group(QStringLiteral("g-b"), QStringLiteral("B"), QStringLiteral("g-a"))})}));
    // Polish is set before AppState is built, so the inbox's name comes out in Polish.
    UILang::setSetting(QStringLiteral("pl"));
    AppState state;
    EXPECT_EQ(
        state.pathName(QStringLiteral("_inbox"), std::nullopt), QStringLiteral("Do przypisania"));
    // An unknown project is shown as "?".
    EXPECT_EQ(state.pathName(QStringLiteral("x"), std::nullopt), QStringLiteral("?"));
    // A nested group is named by its project, then each group from the top down, joined by " / ".
    EXPECT_EQ(state.pathName(QStringLiteral("p"), QStringLiteral("g-b")),
        QStringLiteral("Projekt / A / B"));
}

TEST(AppStateErrors, GoThroughThePresenterWithoutBlocking) {
    AppState state;
    QStringList shown;
    QObject::connect(&state, &AppState::errorShown,
        [&](const QString& message, const std::optional<QString>& url) {
            shown.append(message + u'|' + url.value_or(QStringLiteral("-")));
        });
    state.showError(QStringLiteral("Błąd"));
    // The optional second argument travels with errorShown, and "-" stands for its absence in the
    // recorded text.
    state.showError(QStringLiteral("Mikrofon"), QStringLiteral("settings://sound"));
    EXPECT_EQ(shown, (QStringList{"Błąd|-", "Mikrofon|settings://sound"}));
}

TEST(AppStateItemFolders, UniqueIdsWithoutUnderscoresInTheProject) {
    AppState state;
    const auto date = QDateTime(QDate(2024, 3, 2), QTime(9, 5, 7));
    // The id is the date and time, then the project id with its underscores removed: 09:05:07 in
    // "_inbox" gives "..._090507_inbox", and "my_proj" gives "myproj". The folder gets a screens
    // subfolder.
    const auto first = state.newItemDir(QStringLiteral("_inbox"), date);
    EXPECT_EQ(first.id, QStringLiteral("2024-03-02_090507_inbox"));
    EXPECT_TRUE(QFileInfo(first.dir + QStringLiteral("/screens")).isDir());
    // The same moment again gets "-2", then "-3", so ids stay unique.
    EXPECT_EQ(state.newItemDir(QStringLiteral("_inbox"), date).id,
        QStringLiteral("2024-03-02_090507_inbox-2"));
    EXPECT_EQ(state.newItemDir(QStringLiteral("_inbox"), date).id,
        QStringLiteral("2024-03-02_090507_inbox-3"));
    EXPECT_EQ(state.newItemDir(QStringLiteral("my_proj"), date).id,
        QStringLiteral("2024-03-02_090507_myproj"));
}

} // namespace
