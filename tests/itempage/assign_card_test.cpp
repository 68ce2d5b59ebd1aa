/*
 * Tests the card that files an item into a topic or group, and the picker list behind it. The
 * library is written to the test home: three topics, one with groups nested three deep, one inbox
 * note, and an AI result suggesting shop/g-pay. AssignPicker's static helpers are checked through
 * titles(), which flattens entries into strings. AssignCard tests drive a card through choose,
 * file, createGroup and createTopic and read the state back. Several depend on whether a card is
 * shown, because a card takes a place made for its item only once it shows.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "appstate/app_state.h"
#include "itempage/assign_card.h"
#include "look/bar_button.h"
#include "support/eventually.h"
#include "support/interface_language.h"
#include "support/library_fixture.h"
#include "support/snapshot.h"
#include "support/test_home.h"

using namespace LibraryFixture;
using Kind = AssignPicker::Entry::Kind;

namespace {

// Session folder name; result.json for the suggestion is written inside it.
const QString kItem = QStringLiteral("2024-03-02_090500__inbox");

class AssignCardTest : public ::testing::Test {
protected:
    // Everything is written before AppState is built, so the state reads config, item and
    // suggestion when constructed; files written later need reloadSessions.
    void SetUp() override {
        Snapshot::useTheme();
        writeConfig(configWith({
            project("shop", "Sklep internetowy",
                {group("g-pay", "Płatności"), group("g-books", "Księgowość"),
                    group("g-deep", "Faktury", "g-books"), group("g-deeper", "Korekty", "g-deep")}),
            project("lodz", "Łódź — biuro"),
            project("pro", "projekt", {group("g-a", "Alfa"), group("g-b", "Beta")}),
        }));
        // The item sits in the _inbox project, so filing shows as projectId changing away from
        // _inbox.
        writeItem(kItem, "_inbox", std::nullopt, QDateTime(QDate(2024, 3, 2), QTime(9, 5)),
            [](SessionMeta& meta) { meta.kind = "note"; });
        writeSuggestion("shop", "g-pay", "Rozmowa dotyczy bramki płatności w sklepie.");
        state = std::make_unique<AppState>();
    }

    // Fills the three values in order into result.json and marks the session done.
    void writeSuggestion(const QString& projectId, const QString& groupId, const QString& reason) {
        TestHome::writeFile("Vessamoor/sessions/" + kItem + "/result.json",
            QStringLiteral(R"({"summary": "Rozmowa", "suggestedProjectId": "%1",
                "suggestedGroupId": "%2", "suggestionReason": "%3"})")
                .arg(projectId, groupId, reason)
                .toUtf8());
        writeStatus(kItem, "done");
    }

    SessionItem item() const { return *state->item(kItem); }

    // One string per entry: a divider becomes —, each level adds a leading '>', and the selected
    // entry ends with ✓, so level 3 Korekty reads >>>Korekty.
    QStringList titles(const std::optional<Place>& target, const std::optional<Place>& suggestion,
        const QString& query) const {
        QStringList list;
        for (const auto& entry : AssignPicker::entries(*state, target, suggestion, query)) {
            auto text = entry.title;
            if (entry.kind == Kind::divider)
                text = "—";
            if (entry.level > 0)
                text = QString(entry.level, u'>') + text;
            if (entry.selected)
                text += " ✓";
            list << text;
        }
        return list;
    }

    InterfaceLanguage polish{"pl"};
    std::unique_ptr<AppState> state;
};

} // namespace

// Case and Polish marks are ignored on either side, including Ł, which Unicode does not decompose
// into L plus a mark; an empty query matches everything.
TEST_F(AssignCardTest, MatchingIgnoresCaseAndPolishMarks) {
    const std::vector<std::tuple<QString, QString, bool>> cases = {
        {"Gdańsk", "gdansk", true},
        {"Księgowość", "ksiegowosc", true},
        {"Księgowość", "KSIĘG", true},
        {"Łódź — biuro", "lodz", true},
        {"Łódź — biuro", "ŁÓDŹ", true},
        {"projekt", "Pro", true},
        {"Alfa", "beta", false},
        {"Alfa", "", true},
    };
    for (const auto& [name, query, found] : cases)
        EXPECT_EQ(AssignPicker::matches(name, query), found)
            << name.toStdString() << " / " << query.toStdString();
    // query trims spaces and tabs at the ends but leaves a trailing newline.
    EXPECT_EQ(AssignPicker::query(" \tPro \t"), "Pro");
    EXPECT_EQ(AssignPicker::query("Pro\n"), "Pro\n");
}

// With no query: the suggestion under its own header, selected; then every other topic and group,
// with the suggested group left out; then a divider and the two creation rows, the group row
// naming the chosen topic.
TEST_F(AssignCardTest, PickerListsTheSuggestionOnceAndTheRestBelow) {
    const Place suggestion{"shop", "g-pay"};
    EXPECT_EQ(titles(suggestion, suggestion, ""),
        (QStringList{"Podpowiedź AI", "Sklep internetowy / Płatności ✓", "Pozostałe tematy",
            "Sklep internetowy", ">Księgowość", ">>Faktury", ">>>Korekty", "Łódź — biuro",
            "projekt", ">Alfa", ">Beta", "—", "Nowa grupa w „Sklep internetowy”…", "Nowy temat…"}));
    // A query hides the suggestion section and lists the suggested place among the others.
    EXPECT_EQ(titles(suggestion, suggestion, "pła"),
        (QStringList{"Tematy", "Sklep internetowy", ">Płatności ✓", "—",
            "Nowa grupa w „Sklep internetowy”…", "Nowy temat „pła”"}));
    // A query matching the topic lists all its groups; nothing matching leaves the plus rows.
    EXPECT_EQ(titles(std::nullopt, std::nullopt, AssignPicker::query(" Pro ")),
        (QStringList{"Tematy", "projekt", ">Alfa", ">Beta", "—", "Nowy temat „Pro”"}));
    EXPECT_EQ(titles(std::nullopt, std::nullopt, "xyz"),
        (QStringList{"Tematy", "—", "Nowy temat „xyz”"}));
    // A group matches on its own; its topic row stays to be chosen.
    EXPECT_EQ(titles(std::nullopt, std::nullopt, "ksiegowosc").mid(0, 3),
        (QStringList{"Tematy", "Sklep internetowy", ">Księgowość"}));
}

TEST_F(AssignCardTest, SuggestionIsPreselectedAndFiledWithOneClick) {
    AssignCard card(*state, item(), false);
    card.resize(640, card.sizeHint().height());
    card.show();
    ASSERT_EQ(card.target(), (Place{"shop", "g-pay"}));
    EXPECT_EQ(card.pickerText(), "Sklep internetowy / Płatności");
    Snapshot::save(card.grab().toImage(), "assign_card_suggestion");

    card.openPicker();
    ASSERT_TRUE(card.isPickerOpen());
    // Lets the popup finish its layout, and later the search filter apply, before each grab.
    settleEvents();
    Snapshot::save(card.pickerPopup()->grab().toImage(), "assign_card_picker");
    card.pickerPopup()->searchField()->setText("ksiegowosc");
    settleEvents();
    Snapshot::save(card.pickerPopup()->grab().toImage(), "assign_card_picker_search");
    card.closePicker();

    // Clicks only a visible button titled Przypisz and skips any hidden one.
    for (auto* button : card.findChildren<BarButton*>()) {
        if (button->title() == "Przypisz" && button->isVisible())
            button->click();
    }
    EXPECT_EQ(state->item(kItem)->meta.projectId, "shop");
    EXPECT_EQ(state->item(kItem)->meta.groupId, "g-pay");
}

// After a new suggestion is written and reloaded, setItem keeps the user's earlier choice, and
// userPicked stays true.
TEST_F(AssignCardTest, UserChoiceStaysWhenANewResultArrives) {
    AssignCard card(*state, item(), true);
    card.choose({"lodz", std::nullopt});
    writeSuggestion("pro", "g-a", "Inny powód");
    state->reloadSessions();
    card.setItem(item());
    EXPECT_EQ(card.target(), (Place{"lodz", std::nullopt}));
    EXPECT_TRUE(card.userPicked());
}

// "Przypisz" looks the place up again: one trashed meanwhile files nothing and is cleared.
TEST_F(AssignCardTest, TrashedTargetIsNotFiled) {
    AssignCard card(*state, item(), false);
    card.choose({"shop", "g-deep"});
    // g-deep sits under g-books, so trashing g-books is enough for the filing to find no place and
    // clear the choice.
    state->trashGroup("g-books");
    card.file();
    EXPECT_EQ(state->item(kItem)->meta.projectId, "_inbox");
    EXPECT_FALSE(card.target().has_value());

    card.choose({"lodz", std::nullopt});
    state->trashProject("lodz");
    card.file();
    EXPECT_EQ(state->item(kItem)->meta.projectId, "_inbox");
    EXPECT_FALSE(card.target().has_value());
}

TEST_F(AssignCardTest, NewGroupsAndTopicsAreSelectedNotFiled) {
    AssignCard card(*state, item(), false);
    card.show(); // the card that shows the item selects what is made for it
    // An empty name gives the default group name at the top of the topic; a blank topic name
    // likewise gives the default topic name.
    card.createGroup("shop", "");
    ASSERT_TRUE(card.target().has_value());
    const auto group = state->group(*card.target()->groupId);
    ASSERT_TRUE(group.has_value());
    EXPECT_EQ(group->group.name, "Nowa grupa");
    EXPECT_FALSE(group->group.parentId.has_value());

    card.createTopic("   ");
    ASSERT_TRUE(card.target().has_value());
    EXPECT_EQ(state->project(card.target()->projectId)->name, "Nowy temat");
    EXPECT_FALSE(card.target()->groupId.has_value());
    // Creating only selects: the item stays in the inbox.
    EXPECT_EQ(state->item(kItem)->meta.projectId, "_inbox");

    // A topic removed meanwhile: the group is not made and the choice stays.
    const auto before = card.target();
    card.createGroup("gone", "Design");
    EXPECT_EQ(card.target(), before);
}

// A card out of sight (its page built anew while it asked) leaves what it made to the card that
// shows the item; with none showing it, the next one shown selects it.
TEST_F(AssignCardTest, APlaceMadeOutOfSightIsSelectedWhereTheItemShows) {
    // asked is never shown, so the place it makes goes to shown as a user pick, and
    // editing.placeFor is empty once it has been handed over.
    AssignCard asked(*state, item(), false);
    AssignCard shown(*state, item(), false);
    shown.show();
    asked.createTopic("Kuchnia");
    ASSERT_TRUE(shown.target().has_value());
    EXPECT_EQ(state->project(shown.target()->projectId)->name, "Kuchnia");
    EXPECT_TRUE(shown.userPicked());
    EXPECT_FALSE(state->editing.placeFor.has_value());

    shown.hide();
    // With no card showing, the new group waits until later is shown, while the hidden card keeps
    // its earlier pick.
    asked.createGroup("shop", "Zwroty");
    AssignCard later(*state, item(), false);
    EXPECT_EQ(later.target(), (Place{"shop", "g-pay"})) << "the suggestion until it shows";
    later.show();
    ASSERT_TRUE(later.target().has_value());
    EXPECT_EQ(state->group(*later.target()->groupId)->group.name, "Zwroty");
    EXPECT_EQ(state->project(shown.target()->projectId)->name, "Kuchnia") << "out of sight, kept";
    EXPECT_EQ(state->item(kItem)->meta.projectId, "_inbox") << "selected, not filed";
}

// With the AI off the card has no target, shows the placeholder text, and the list opens with the
// plain topics header.
TEST_F(AssignCardTest, WithoutTheAINothingIsSuggested) {
    state->setAIMode(AIMode::off, item());
    AssignCard card(*state, item(), false);
    EXPECT_FALSE(card.target().has_value());
    EXPECT_EQ(card.pickerText(), "Wybierz temat");
    EXPECT_EQ(
        AssignPicker::entries(*state, std::nullopt, std::nullopt, "").first().title, "Tematy");
}

TEST_F(AssignCardTest, ThePickerNearTheWindowsBottomStaysInsideTheWindow) {
    QWidget window;
    window.setGeometry(20, 20, 700, 520);
    auto* card = new AssignCard(*state, item(), false, &window);
    // With card height h the card starts at y = 520 - h - 10, leaving 10 px below it inside the
    // window, too little for the popup.
    card->setGeometry(20, 520 - card->sizeHint().height() - 10, 640, card->sizeHint().height());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    card->openPicker();
    ASSERT_TRUE(card->isPickerOpen());
    // Inside the window's frame (the offscreen platform frames even a popup by a pixel or two).
    EXPECT_TRUE(window.frameGeometry().contains(card->pickerPopup()->geometry()));
    card->closePicker();
}
