/*
 * Checks the markdown context file that AppState::writeContext writes into an item's folder, by
 * comparing it with golden files or searching it for expected pieces. SetUp builds three projects
 * and items of several kinds dated March 2024. The shop project has nested and private groups, one
 * project has AI off, and one project's only group is private. AppState is created last so it
 * loads this library. Tests that add files or items afterwards call reloadSessions so the state
 * sees them. contextOf writes the file for an item and reads it back.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "appstate/app_state.h"
#include "support/library_fixture.h"
#include "support/test_home.h"

using namespace LibraryFixture;

namespace {

// Local-time timestamps in March 2024; the order in which material is listed in the context
// follows them.
QDateTime local(int day, int hour, int minute) {
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute), Qt::LocalTime);
}

// An item's folder under the temporary home's sessions directory.
QString itemPath(const QString& id) {
    return QDir(TestHome::path()).filePath("Vessamoor/sessions/" + id);
}

void writeFileIn(const QString& id, const QString& name, const QByteArray& contents) {
    TestHome::writeFile("Vessamoor/sessions/" + id + "/" + name, contents);
}

// The golden file with the temporary home put in for "@HOME@".
QByteArray golden(const QString& name) {
    return TestHome::golden(
        QStringLiteral("context/") + name, QStringLiteral("HOME"), TestHome::path())
        .toUtf8();
}

// A shop project with nested groups (one private), a project without AI, a project whose only
// group is private, and material of every kind around the item being analysed.
class AIContext : public ::testing::Test {
protected:
    void SetUp() override {
        // "g-3" hangs under "g-1" through its parent id; "g-2" here and "g-4" in the blog have AI
        // turned off.
        auto shop = project("sklep", "Sklep",
            {group("g-1", "Projekt graficzny"), group("g-2", "Prywatne", {}, AIMode::off),
                group("g-3", "Ikony", QStringLiteral("g-1"))});
        shop.description = QStringLiteral("Sklep internetowy z ceramiką.");
        auto game = project("gra", "Gra");
        game.aiMode = AIMode::off;
        const auto blog = project("blog", "Blog", {group("g-4", "Szkice", {}, AIMode::off)});
        writeConfig(configWith({shop, game, blog}));

        // "analysed" sits in "g-1", and the other shop items written below are the material its
        // project context gathers.
        writeItem(
            "analysed", "sklep", QStringLiteral("g-1"), local(10, 10, 0), [](SessionMeta& meta) {
                meta.kind = QStringLiteral("note");
                meta.title = QStringLiteral("Spotkanie");
            });
        writeItem("mail", "sklep", QStringLiteral("g-3"), local(9, 14, 30), [](SessionMeta& meta) {
            meta.kind = QStringLiteral("email");
            meta.email = EmailInfo{QStringLiteral("Anna <anna@example.com>"), {}, {}, {}};
            meta.userNote = QStringLiteral("Pilne");
        });
        // result.json gives the email a title and two change requests, and state.json marks "c1"
        // as done.
        writeFileIn("mail", "result.json",
            R"({"title":"Wycena kubków","summary":"Prośba o wycenę",)"
            R"("changeRequests":[{"id":"c1","title":"Cennik"},{"id":"c2","title":"Zdjęcia"}]})");
        writeFileIn("mail", "state.json", R"({"done":["c1"]})");
        // body.txt is where the email excerpt is taken from; a later test replaces it.
        writeFileIn("mail", "body.txt", "Dzień dobry,\nproszę o wycenę.\n");
        writeItem("voice", "sklep", std::nullopt, local(8, 9, 5), [](SessionMeta& meta) {
            meta.kind = QStringLiteral("note");
            meta.title = QStringLiteral("Pomysły");
        });
        writeFileIn("voice", "text.txt", "a recording has no excerpt");
        // An item in the private group gets no context at all, as the test for items without AI
        // shows.
        writeItem("private", "sklep", QStringLiteral("g-2"), local(8, 8, 0));
        // This item turns AI off on itself rather than through its group.
        writeItem("item-off", "sklep", std::nullopt, local(8, 7, 0),
            [](SessionMeta& meta) { meta.aiMode = AIMode::off; });
        writeItem("text", "sklep", std::nullopt, local(7, 18, 45));
        writeFileIn("text", "text.txt", "Krótki tekst");
        writeItem("game-note", "gra", std::nullopt, local(9, 12, 0));
        // The "_inbox" project id makes this an inbox item, whose context lists the projects it
        // could be filed into.
        writeItem("inbox-item", "_inbox", std::nullopt, local(11, 8, 0));
        state = std::make_unique<AppState>();
    }

    QByteArray contextOf(const QString& id) {
        // readFile gives an empty array when context.md was never written, which the private-item
        // check relies on.
        state->writeContext({id, itemPath(id)});
        return TestHome::readFile("Vessamoor/sessions/" + id + "/context.md");
    }

    std::unique_ptr<AppState> state;
};

TEST_F(AIContext, ProjectItemGetsTheProjectContext) {
    EXPECT_EQ(contextOf("analysed"), golden("project.md"));
}

TEST_F(AIContext, InboxItemGetsTheProjectsItCanBeFiledInto) {
    EXPECT_EQ(contextOf("inbox-item"), golden("inbox.md"));
}

TEST_F(AIContext, TextsStayPolishButKindLabelsFollowTheInterface) {
    // After switching the interface to English, the headings and texts stay Polish and only the
    // bracketed kind labels change.
    state->updateConfig([](AppConfig& config) { config.uiLanguage = QStringLiteral("en"); });
    const auto text = QString::fromUtf8(contextOf("analysed"));
    EXPECT_TRUE(text.startsWith("# Kontekst projektu Sklep\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("### [Email] 2024-03-09 14:30 — „Wycena kubków”\n- grupa: "));
    EXPECT_TRUE(text.contains("### [Voice note] 2024-03-08 09:05 — „Pomysły”\n"));
}

TEST_F(AIContext, NothingIsWrittenForAnItemWithoutClaude) {
    // The existing context.md of an item with AI off is left untouched, the private item gets
    // none, and an unknown id does not create a folder.
    writeFileIn("item-off", "context.md", "older");
    EXPECT_EQ(contextOf("item-off"), "older");
    EXPECT_EQ(contextOf("private"), QByteArray());
    EXPECT_FALSE(QFile::exists(itemPath("private") + "/context.md"));
    state->writeContext({"missing", itemPath("missing")});
    EXPECT_FALSE(QFile::exists(itemPath("missing")));
}

TEST_F(AIContext, ItemOfAProjectThatIsGoneGetsAnEmptyFile) {
    // For an item whose project is gone, the old context.md is overwritten with an empty file
    // rather than being left in place.
    writeItem("orphan", "deleted-project", std::nullopt, local(1, 0, 0));
    writeFileIn("orphan", "context.md", "older");
    state->reloadSessions();
    EXPECT_TRUE(QFile::exists(itemPath("orphan") + "/context.md"));
    EXPECT_EQ(contextOf("orphan"), QByteArray());
}

TEST_F(AIContext, ExcerptIsCutAfter1500UserPerceivedCharacters) {
    // "é" written as "e" and a combining accent: two code units, one character.
    const auto body = QString("e\u0301").repeated(1600);
    writeFileIn("mail", "body.txt", body.toUtf8());
    state->reloadSessions();
    const auto text = QString::fromUtf8(contextOf("analysed"));
    // 1500 characters of two code units each make 3000 units; left(3002) would take in character
    // 1501, so the cut counts characters, not code units.
    const auto excerpt = QStringLiteral("- treść (fragment): ") + body.left(3000) + u'\n';
    EXPECT_TRUE(text.contains(excerpt));
    EXPECT_FALSE(text.contains(body.left(3002)));
}

TEST_F(AIContext, ListsAreLimitedToTheNewestMaterial) {
    // Fifty items on April 1, at minutes 0 to 49, newer than all March material; the names are
    // zero-padded to two digits.
    for (int i = 0; i < 50; ++i)
        writeItem(QString("bulk-%1").arg(i, 2, 10, QChar('0')), "sklep", std::nullopt,
            QDateTime(QDate(2024, 4, 1), QTime(0, i), Qt::LocalTime));
    state->reloadSessions();
    const auto project = QString::fromUtf8(contextOf("analysed"));
    // The 40 headings are exactly bulk-10 to bulk-49, the newest 40, so bulk-00 to bulk-09 and
    // every March item are left out.
    EXPECT_EQ(project.count("\n### ["), 40);
    EXPECT_TRUE(project.contains("/bulk-49\n"));
    EXPECT_TRUE(project.contains("/bulk-10\n"));
    EXPECT_FALSE(project.contains("/bulk-09\n"));

    const auto inbox = QString::fromUtf8(contextOf("inbox-item"));
    // The inbox context lists at most 8 materials.
    EXPECT_EQ(inbox.count("- materiał: "), 8);
}

TEST_F(AIContext, InboxListWithoutAnyProjectUsingClaude) {
    // With AI off for the whole configuration no project qualifies, but the inbox item opts in
    // itself, so a file is written holding only the heading and a blank line.
    state->updateConfig([](AppConfig& config) { config.aiMode = AIMode::off; });
    writeItem("inbox-on", "_inbox", std::nullopt, local(12, 0, 0),
        [](SessionMeta& meta) { meta.aiMode = AIMode::claude; });
    state->reloadSessions();
    EXPECT_EQ(contextOf("inbox-on"), "# Projekty (do przypisania elementu)\n\n");
}

} // namespace
