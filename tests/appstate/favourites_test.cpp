#include <gtest/gtest.h>

#include <QSignalSpy>

#include "appstate/app_state.h"
#include "library/paths.h"
#include "support/library_fixture.h"
#include "support/test_home.h"

using namespace LibraryFixture;

namespace {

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
    void SetUp() override {
        writeConfig(configWith({project("p", "Projekt", {group("g", "Grupa")})}));
        writeItem("i", "p", std::nullopt, QDateTime(QDate(2024, 3, 2), QTime(9, 5), Qt::UTC),
            [](SessionMeta& meta) {
                meta.title = "Rozmowa z klientem";
                meta.kind = "note";
            });
        state = std::make_unique<AppState>();
    }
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
    EXPECT_FALSE(storedFavorites().has_value());
    state->toggleFavorite(Nav::project("p"));
    EXPECT_TRUE(state->isFavorite(Nav::project("p")));
    EXPECT_EQ(storedFavorites(), QStringList{"p:p"});
    state->toggleFavorite(Nav::project("p"));
    EXPECT_FALSE(state->isFavorite(Nav::project("p")));
    EXPECT_EQ(storedFavorites(), QStringList{});
    EXPECT_TRUE(
        TestHome::readFile(QStringLiteral("Vessamoor/config.json")).contains("\"favorites\": []"));

    for (const auto& page : {Nav::home(), Nav::inbox(), Nav::trash()}) {
        state->toggleFavorite(page);
        EXPECT_FALSE(state->isFavorite(page));
    }
    EXPECT_EQ(storedFavorites(), QStringList{});
}

TEST_F(Favourites, ListsWhatResolvesInStoredOrderAndKeepsTheRest) {
    state->updateConfig([](AppConfig& config) {
        config.favorites = QStringList{"i:i", "g:g", "p:gone", "x:p", "p:p", "p:p"};
    });
    const QList<FavoriteEntry> expected{
        {Nav::item("i"), "Rozmowa z klientem", "mic"},
        {Nav::group("g"), "Grupa", "folder"},
        {Nav::project("p"), "Projekt", "folder"},
        {Nav::project("p"), "Projekt", "folder"},
    };
    EXPECT_EQ(state->favoriteNavs(), expected);

    state->toggleFavorite(Nav::project("p"));
    EXPECT_EQ(storedFavorites(), (QStringList{"i:i", "g:g", "p:gone", "x:p", "p:p"}))
        << "one toggle removes one copy and nothing else";
}

TEST_F(Favourites, ATrashedItemLeavesTheListAndComesBackInPlace) {
    state->updateConfig([](AppConfig& config) { config.favorites = QStringList{"i:i", "p:p"}; });
    setTrashed(true);
    EXPECT_EQ(navsOf(state->favoriteNavs()), QList<Nav>{Nav::project("p")});
    EXPECT_FALSE(state->isFavorite(Nav::group("g")));
    setTrashed(false);
    EXPECT_EQ(navsOf(state->favoriteNavs()), (QList<Nav>{Nav::item("i"), Nav::project("p")}));
}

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
    EXPECT_FALSE(AppState::link(Nav::home()));
    EXPECT_FALSE(AppState::link(Nav::inbox()));
    EXPECT_FALSE(AppState::link(Nav::trash()));
}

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
