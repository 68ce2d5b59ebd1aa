/*
 * Tests how favourites are stored as 'kind:id' keys in the config's favorites list, how those keys
 * resolve back into pages, and how copied links reopen pages. Keys that do not resolve are hidden
 * from the list but kept in storage, and toggling a favourite adds or removes one key. navFromKey
 * reads the kind as the text before the first ':' and the id as everything after it. Link tests
 * cover ids holding spaces, percent signs, '/', ':' and emoji, opened both encoded and as plain
 * text.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "appstate/app_state.h"
#include "library/paths.h"
#include "support/library_fixture.h"
#include "support/test_home.h"

using namespace LibraryFixture;

namespace {

// Decodes config.json straight from disk and returns its favorites; no value when the key was
// never written.
std::optional<QStringList> storedFavorites() {
    return AppConfig::decode(TestHome::readFile(QStringLiteral("Vessamoor/config.json")))
        ->favorites;
}

QList<Nav> navsOf(const QList<FavoriteEntry>& entries) {
    QList<Nav> navs;
    for (const auto& entry : entries)
        navs.append(entry.nav);
    return navs;
}

class Favourites : public ::testing::Test {
protected:
    // Project "p" with group "g", and one item "i" in that project.
    void SetUp() override {
        writeConfig(configWith({project("p", "Projekt", {group("g", "Grupa")})}));
        writeItem("i", "p", std::nullopt, QDateTime(QDate(2024, 3, 2), QTime(9, 5), Qt::UTC),
            [](SessionMeta& meta) {
                meta.title = "Rozmowa z klientem";
                meta.kind = "note";
            });
        state = std::make_unique<AppState>();
    }
    // Writes the trashed flag into the item's record on disk, then reloads so the state sees it.
    void setTrashed(bool trashed) {
        const auto dir = Paths::sessions() + QStringLiteral("/i");
        auto meta = *SessionMeta::load(dir);
        meta.trashed = trashed;
        meta.save(dir);
        state->reloadSessions();
    }
    std::unique_ptr<AppState> state;
};

TEST_F(Favourites, TogglingTwiceLeavesAnEmptyStoredList) {
    // Nothing is stored before the first toggle.
    EXPECT_FALSE(storedFavorites().has_value());
    state->toggleFavorite(Nav::project("p"));
    EXPECT_TRUE(state->isFavorite(Nav::project("p")));
    EXPECT_EQ(storedFavorites(), QStringList{"p:p"});
    state->toggleFavorite(Nav::project("p"));
    EXPECT_FALSE(state->isFavorite(Nav::project("p")));
    // A second toggle leaves an empty list rather than dropping the key.
    EXPECT_EQ(storedFavorites(), QStringList{});
    EXPECT_TRUE(
        TestHome::readFile(QStringLiteral("Vessamoor/config.json")).contains("\"favorites\": []"));

    // Home, inbox and trash cannot become favourites; toggling them stores nothing.
    for (const auto& page : {Nav::home(), Nav::inbox(), Nav::trash()}) {
        state->toggleFavorite(page);
        EXPECT_FALSE(state->isFavorite(page));
    }
    EXPECT_EQ(storedFavorites(), QStringList{});
}

TEST_F(Favourites, ListsWhatResolvesInStoredOrderAndKeepsTheRest) {
    state->updateConfig([](AppConfig& config) {
        // Holds an unknown project id, an unknown kind 'x' and a duplicate 'p:p'.
        config.favorites = QStringList{"i:i", "g:g", "p:gone", "x:p", "p:p", "p:p"};
    });
    // The two unresolved keys are left out and the duplicate shows twice, in stored order.
    const QList<FavoriteEntry> expected{
        {Nav::item("i"), "Rozmowa z klientem", "mic"},
        {Nav::group("g"), "Grupa", "folder"},
        {Nav::project("p"), "Projekt", "folder"},
        {Nav::project("p"), "Projekt", "folder"},
    };
    EXPECT_EQ(state->favoriteNavs(), expected);

    state->toggleFavorite(Nav::project("p"));
    // One 'p:p' and both unresolved keys remain.
    EXPECT_EQ(storedFavorites(), (QStringList{"i:i", "g:g", "p:gone", "x:p", "p:p"}))
        << "one toggle removes one copy and nothing else";
}

TEST_F(Favourites, ATrashedItemLeavesTheListAndComesBackInPlace) {
    // Stored as item first, then project.
    state->updateConfig([](AppConfig& config) { config.favorites = QStringList{"i:i", "p:p"}; });
    setTrashed(true);
    EXPECT_EQ(navsOf(state->favoriteNavs()), QList<Nav>{Nav::project("p")});
    // "g" was never stored, so it is not a favourite.
    EXPECT_FALSE(state->isFavorite(Nav::group("g")));
    setTrashed(false);
    // The item's key stayed stored while it was trashed, so it returns ahead of the project.
    EXPECT_EQ(navsOf(state->favoriteNavs()), (QList<Nav>{Nav::item("i"), Nav::project("p")}));
}

// Only the kinds p, g and i are accepted, and the id must not be empty. Everything after the first
// ':' is the id, so 'g:a:b' gives group 'a:b' and 'p::' gives project ':', while 'p:' and ':p'
// give nothing.
TEST(FavouriteKeys, NavFromKey) {
    const struct {
        const char* key;
        std::optional<Nav> nav;
    } cases[] = {
        {"p:p", Nav::project("p")},
        {"g:g-1", Nav::group("g-1")},
        {"i:2024-03-02_090500_p", Nav::item("2024-03-02_090500_p")},
        {"g:a:b", Nav::group("a:b")},
        {"p::", Nav::project(":")},
        {"p:", std::nullopt},
        {":p", std::nullopt},
        {":p:x", std::nullopt},
        {"p", std::nullopt},
        {"x:p", std::nullopt},
        {"pp:p", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppState::navFromKey(QString::fromUtf8(c.key)), c.nav) << c.key;
}

TEST_F(Favourites, LinksLeadBackToTheirPages) {
    for (const auto& page : {Nav::project("p"), Nav::group("g"), Nav::item("i")}) {
        state->setNav(Nav::home());
        const auto link = AppState::link(page);
        ASSERT_TRUE(link);
        state->open(QUrl(*link));
        EXPECT_EQ(state->nav, page) << link->toStdString();
    }
    EXPECT_EQ(AppState::link(Nav::group("g")), QStringLiteral("vessamoor://grupa/g"));
    // Home, inbox and trash have no link.
    EXPECT_FALSE(AppState::link(Nav::home()));
    EXPECT_FALSE(AppState::link(Nav::inbox()));
    EXPECT_FALSE(AppState::link(Nav::trash()));
}

// Ids as a hand-edited config.json or a folder's name may make them. A "/" only where an id can
// hold one: a topic's or a group's, and an item's record, not a folder's name.
const struct LinkName {
    // The id as typed, in UTF-8.
    const char* id;
    // False for an id holding '/', which is then kept only in an item's record inside a folder
    // with a different name.
    bool inAFolderName = true;
    // A link of an earlier version held the id as it was: one with what reads as a
    // percent-encoded character could not be told from that character.
    bool openedUnencoded = true;
} kLinkNames[] = {
    {"zwykły-id_1.0~"},
    {"z odstępem"},
    {"Kampania (kopia) #2"},
    {"co?tak=1&b"},
    {"50% planu"},
    {"x%41%2F", true, false},
    {"a/b", false},
    {"Żółć, łąka"},
    {"spotkanie 😀 👍🏽"},
    {"p:1"},
};

// "Kopiuj link" of every topic, group and item, opened again; the link of an earlier version
// too; and the favourite key of each, which keeps the id as it is.
TEST(LinkNames, ACopiedLinkOpensItsPageForEveryName) {
    // A project and a group for every id, with every group placed under the extra project "grupy".
    QList<Project> projects;
    QList<ItemGroup> groups;
    for (const auto& name : kLinkNames) {
        projects.append(project(QString::fromUtf8(name.id), QStringLiteral("Temat")));
        groups.append(group(QString::fromUtf8(name.id), QStringLiteral("Grupa")));
    }
    projects.append(project(QStringLiteral("grupy"), QStringLiteral("Grupy"), groups));
    writeConfig(configWith(projects));
    for (const auto& name : kLinkNames) {
        const auto id = QString::fromUtf8(name.id);
        // An id holding '/' goes into the folder "rekord", with the id set only in its record.
        const auto folder = name.inAFolderName ? id : QStringLiteral("rekord");
        writeItem(folder, "grupy", std::nullopt, QDateTime(QDate(2024, 3, 2), QTime(9, 5), Qt::UTC),
            [&](SessionMeta& meta) { meta.id = id; });
    }
    AppState state;
    // One item per name, so no name collided or was skipped.
    ASSERT_EQ(state.sessions.size(), std::ssize(kLinkNames));

    for (const auto& name : kLinkNames) {
        const auto id = QString::fromUtf8(name.id);
        for (const auto& [page, host] : {std::pair{Nav::project(id), "temat"},
                 std::pair{Nav::group(id), "grupa"}, std::pair{Nav::item(id), "notatka"}}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(QString::fromUtf8(host), id).toStdString());
            const auto link = AppState::link(page);
            ASSERT_TRUE(link);
            const QUrl url(*link);
            EXPECT_TRUE(url.isValid());
            // '?' and '#' in an id must be encoded, or they would start a query or a fragment.
            EXPECT_FALSE(url.hasQuery() || url.hasFragment()) << link->toStdString();
            // Exactly one '/' in the encoded path, so an id's own '/' is encoded too.
            EXPECT_EQ(url.path(QUrl::FullyEncoded).count(u'/'), 1) << link->toStdString();
            state.setNav(Nav::home());
            state.open(url);
            EXPECT_EQ(state.nav, page) << link->toStdString();

            // Built by plain insertion with no encoding.
            const auto unencoded
                = QStringLiteral("vessamoor://%1/%2").arg(QString::fromUtf8(host), id);
            state.setNav(Nav::home());
            state.open(QUrl(unencoded));
            if (name.openedUnencoded)
                EXPECT_EQ(state.nav, page) << unencoded.toStdString();

            // The key is appended last, so it can be read back from the end of the list.
            state.toggleFavorite(page);
            EXPECT_TRUE(state.isFavorite(page));
            EXPECT_EQ(AppState::navFromKey(state.config.favorites->last()), page);
        }
    }
    // A space becomes %20, '(' %28, ')' %29 and '#' %23.
    EXPECT_EQ(AppState::link(Nav::item(QStringLiteral("Kampania (kopia) #2"))),
        QStringLiteral("vessamoor://notatka/Kampania%20%28kopia%29%20%232"));
    EXPECT_EQ(AppState::link(Nav::project(QStringLiteral("2025-01-01_090000_kampania"))),
        QStringLiteral("vessamoor://temat/2025-01-01_090000_kampania"))
        << "the ids the application makes stay as they are";
    const auto keys = *state.config.favorites;
    // One key per kind for every name.
    EXPECT_EQ(keys.size(), 3 * std::ssize(kLinkNames));
    EXPECT_TRUE(keys.contains(QStringLiteral("i:Kampania (kopia) #2")));
    EXPECT_TRUE(keys.contains(QStringLiteral("g:a/b")));
    // Every key resolves, the 'a/b' ones included.
    EXPECT_EQ(state.favoriteNavs().size(), keys.size());
}

// Each case starts on the trash page, so an expected nav of trash means open() left the page
// unchanged.
TEST_F(Favourites, OpenFollowsOnlyItsOwnSchemeWithAHost) {
    const struct {
        const char* url;
        Nav nav;
        bool activates;
    } cases[] = {
        {"vessamoor://temat/p/dalej", Nav::project("p"), true},
        {"vessamoor://notatka/i", Nav::item("i"), true},
        {"vessamoor://notatka/", Nav::trash(), true},
        {"vessamoor://temat/nie-ma", Nav::trash(), true},
        {"vessamoor://grupa/p", Nav::trash(), true},
        {"vessamoor://inne/p", Nav::trash(), true},
        {"vessamoor:temat/p", Nav::trash(), false},
        {"https://temat/p", Nav::trash(), false},
        {"file:///temat/p", Nav::trash(), false},
    };
    for (const auto& c : cases) {
        state->setNav(Nav::trash());
        QSignalSpy activations(state.get(), &AppState::activationRequested);
        state->open(QUrl(QString::fromUtf8(c.url)));
        EXPECT_EQ(state->nav, c.nav) << c.url;
        EXPECT_EQ(activations.size(), c.activates ? 1 : 0) << c.url;
    }
}

} // namespace
