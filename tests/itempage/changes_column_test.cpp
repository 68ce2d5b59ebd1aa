/*
 * Tests the column that lists an item's change requests: the detail rows built for one request,
 * the urgency badge, folding requests out with a link to their screenshot, and ticking a request
 * done on a full item page. The fixture writes a project, an image item with two screenshots, a
 * result with three requests and a state file marking c2 done. Only then does it build AppState,
 * so the item it gives back holds them. The Polish interface language stays set for the whole
 * test, so labels such as "pilne" and "Pokaż zrzut" are the Polish ones.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "appstate/app_state.h"
#include "itempage/changes_column.h"
#include "itempage/fake_playback.h"
#include "itempage/item_page.h"
#include "look/check_box.h"
#include "look/link_button.h"
#include "support/eventually.h"
#include "support/interface_language.h"
#include "support/library_fixture.h"
#include "support/snapshot.h"
#include "support/test_home.h"

using namespace LibraryFixture;

namespace {

const QString kItem = QStringLiteral("2024-03-02_090500_p");

// Builds a request with only an id and a title, so each case sets just the fields it checks and
// every other field keeps its default.
NoteResult::ChangeRequest request(const QString& id, const QString& title) {
    NoteResult::ChangeRequest cr;
    cr.id = id;
    cr.title = title;
    return cr;
}

class ChangesColumnTest : public ::testing::Test {
protected:
    void SetUp() override {
        Snapshot::useTheme();
        writeConfig(configWith({project("p", "Sklep")}));
        writeItem(kItem, "p", std::nullopt, QDateTime(QDate(2024, 3, 2), QTime(9, 5)),
            [](SessionMeta& meta) {
                meta.kind = "image";
                // The two screens are files 001 and 003, so a request naming 003.png points at the
                // second screen, index 1, not at the third.
                for (const auto* file : {"screens/001.png", "screens/003.png"}) {
                    Screenshot shot;
                    shot.file = file;
                    meta.screens << shot;
                }
            });
        TestHome::writeFile("Vessamoor/sessions/" + kItem + "/result.json", R"({
            "changeRequests": [
                {"id": "c1", "title": "Powiększ przycisk „Zamawiam”", "priority": "wysoki",
                 "location": "Koszyk, dół strony", "what": "Przycisk ma być większy",
                 "why": "Klienci go nie widzą", "quote": "ten przycisk ginie", "time": "1:05",
                 "acceptance": ["Przycisk ma 48 px wysokości", "Kontrast AA"],
                 "related": ["Kolory marki"], "screenshot": "003.png"},
                {"id": "c2", "title": "Połącz dane dostawy i płatności"},
                {"id": "c3", "title": "Pokaż koszt dostawy", "screenshot": ""}
            ]
        })");
        TestHome::writeFile("Vessamoor/sessions/" + kItem + "/state.json", R"({"done":["c2"]})");
        // Created after the files are written, so that the item it loads includes the result and
        // the done list.
        state = std::make_unique<AppState>();
    }

    // Dereferences without a check; the fixture's item must exist in the state.
    SessionItem item() const { return *state->item(kItem); }

    InterfaceLanguage polish{"pl"};
    std::unique_ptr<AppState> state;
};

} // namespace

TEST_F(ChangesColumnTest, DetailLines) {
    auto quoted = request("q", "Cytat");
    quoted.quote = "ginie";
    // An empty time still gives the quote its parentheses, "„ginie” ()", while the empty
    // acceptance list and the empty what give no row at all, and each related name becomes one
    // arrow line.
    quoted.time = "";
    quoted.acceptance = QStringList{};
    quoted.related = QStringList{"A", "B"};
    quoted.what = "";
    const std::vector<std::pair<QString, QString>> expected
        = {{"Cytat", "„ginie” ()"}, {"Powiązane", "↗ A\n↗ B"}};
    const auto fields = changeRequestFields(quoted);
    EXPECT_EQ(fields, (QList<std::pair<QString, QString>>(expected.begin(), expected.end())));
    EXPECT_TRUE(changeRequestFields(request("t", "Tylko tytuł")).isEmpty());
}

TEST_F(ChangesColumnTest, UrgencyBadge) {
    // Only the exact lowercase words count: a capitalised "Wysoki", the English "high" and a
    // missing priority all leave out the "pilne" label.
    const std::vector<std::pair<std::optional<QString>, bool>> cases = {{"wysoki", true},
        {"wysoka", true}, {"Wysoki", false}, {"high", false}, {std::nullopt, false}};
    for (const auto& [priority, urgent] : cases) {
        SessionItem single;
        NoteResult result;
        auto cr = request("x", "Zmiana");
        cr.priority = priority;
        result.changeRequests = QList{cr};
        single.result = result;
        ChangesColumn column(single, {});
        bool badge = false;
        for (auto* label : column.findChildren<QLabel*>())
            badge |= label->text() == "pilne";
        EXPECT_EQ(badge, urgent) << priority.value_or("(none)").toStdString();
    }
}

TEST_F(ChangesColumnTest, FoldsOutWithTheLinkToItsScreenshot) {
    ChangesColumn column(item(), {});
    QList<int> requested;
    QObject::connect(&column, &ChangesColumn::screenRequested, [&](int i) { requested << i; });
    column.toggleExpanded("c1");
    column.toggleExpanded("c3");
    EXPECT_EQ(column.expanded(), (QSet<QString>{"c1", "c3"}));
    // Only the request that names a screenshot links to it; the empty reference names none.
    const auto links = column.findChildren<LinkButton*>();
    // c2 is folded, and c3's empty screenshot reference names none, so only c1 has a link.
    ASSERT_EQ(links.size(), 1);
    // "003.png" is the item's second screenshot, so the link reads 02 and asks for screen 1,
    // counting from zero.
    EXPECT_EQ(links[0]->title(), "Pokaż zrzut 02");
    links[0]->click();
    EXPECT_EQ(requested, QList<int>{1});
    column.toggleExpanded("c3");
    EXPECT_EQ(column.expanded(), QSet<QString>{"c1"});

    // A fixed width with adjustSize gives the snapshot a stable size.
    column.setFixedWidth(560);
    column.adjustSize();
    Snapshot::save(Snapshot::grab(&column), "changes_column");
}

// The tick shows only once state.json holds it: a write that fails leaves the box as it was.
TEST_F(ChangesColumnTest, TickShowsOnlyOnceStored) {
    FakePlaybacks players;
    ItemPage page(*state, kItem, players.factory());
    page.resize(1070, 1200);
    page.show();
    settleEvents();
    // Only visible columns count, since the page can hold ChangesColumns that are hidden.
    const auto boxes = [&] {
        QList<CheckBox*> shown;
        for (auto* column : page.findChildren<ChangesColumn*>()) {
            if (!column->isHidden())
                shown += column->findChildren<CheckBox*>();
        }
        return shown;
    };
    const auto ticked = [&] {
        const auto shown = boxes();
        return std::count_if(
            shown.begin(), shown.end(), [](auto* box) { return box->isChecked(); });
    };
    ASSERT_EQ(boxes().size(), 3);
    EXPECT_EQ(ticked(), 1);
    const auto clickFirst = [&] {
        // The click goes to the box's parent, which the cast treats as the clickable button.
        static_cast<QAbstractButton*>(boxes().first()->parentWidget())->click();
        settleEvents();
    };

    const auto stateFile = QDir(item().dir).filePath("state.json");
    // The file is removed first so that mkdir can take its name.
    QFile::remove(stateFile);
    ASSERT_TRUE(QDir().mkdir(stateFile)); // a folder in its place: the write fails
    QSignalSpy errors(state.get(), &AppState::errorShown);
    clickFirst();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_FALSE(boxes().first()->isChecked());
    // The count is unchanged: only c2, read from state.json, stays ticked.
    EXPECT_EQ(ticked(), 1);

    // With the folder gone the write can succeed, so the same click now stores c1 and the box
    // follows.
    ASSERT_TRUE(QDir().rmdir(stateFile));
    clickFirst();
    EXPECT_TRUE(state->item(kItem)->doneCRs.contains("c1"));
    EXPECT_TRUE(boxes().first()->isChecked());
    EXPECT_EQ(ticked(), 2);
}
