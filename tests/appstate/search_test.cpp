/*
 * Tests for AppState::search() and the searchable text behind it. The helpers write the files an
 * item may be searched by, such as the summary in result.json and the SRT transcript, directly
 * into the item folder. The fixture writes the config, and the AppState is made lazily on first
 * use, so each test writes its items before the state loads them. The tests cover query length,
 * case and diacritic folding, which transcript lines count, snippet windows, the page's scope, and
 * when cached texts are rebuilt.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QThread>

#include "appstate/app_state.h"
#include "library/file_io.h"
#include "library/session_cache.h"
#include "support/library_fixture.h"
#include "support/test_home.h"

using namespace LibraryFixture;

namespace {

// Items are dated by day. Hits come back newest first, which the order checks rely on.
QDateTime at(int day) {
    return QDateTime(QDate(2024, 3, day), QTime(9, 0), Qt::UTC);
}

// A result holding only a summary.
void writeSummary(const QString& itemId, const QString& summary) {
    NoteResult result;
    result.summary = summary;
    TestHome::writeFile(
        QStringLiteral("Vessamoor/sessions/%1/result.json").arg(itemId), result.encode());
}

void writeTranscript(const QString& itemId, const QByteArray& srt) {
    TestHome::writeFile(QStringLiteral("Vessamoor/sessions/%1/transcript.srt").arg(itemId), srt);
}

QStringList idsOf(const QList<SearchHit>& hits) {
    QStringList ids;
    for (const auto& hit : hits)
        ids.append(hit.item.id);
    return ids;
}

class Search : public ::testing::Test {
protected:
    void SetUp() override { writeConfig(configWith({project("p", "Projekt")})); }
    // Created lazily so items written earlier in the test are present when AppState first loads.
    AppState& state() {
        if (!m_state)
            m_state = std::make_unique<AppState>();
        return *m_state;
    }

private:
    std::unique_ptr<AppState> m_state;
};

// Length is counted in characters after trimming spaces and tabs. "e" plus a combining accent is
// one character and finds nothing. A leading line break is not trimmed, so "\ne" has two
// characters and is searched, but matches nothing.
TEST_F(Search, QueriesShorterThanTwoCharactersFindNothing) {
    writeItem("a", "p", std::nullopt, at(1), [](SessionMeta& meta) { meta.title = "a e é ab"; });
    const struct {
        const char* query;
        bool found;
    } cases[] = {
        {"a", false}, {"  a\t ", false}, {"e\xcc\x81", false}, // one character in two code units
        {"", false}, {" ab ", true},
        {"\ne", false}, // line breaks are not trimmed: two characters, found nowhere
    };
    for (const auto& c : cases)
        EXPECT_EQ(state().search(QString::fromUtf8(c.query), Nav::home()).size(), c.found ? 1 : 0)
            << c.query;
}

// Each source is searched: title, user note, summary, pasted body text, email sender and
// transcript. Folding works both ways, so "ł" matches "l", "ß" matches "ss" and "Ø" matches "o".
TEST_F(Search, FindsEachPartIgnoringCaseAndDiacritics) {
    writeItem(
        "title", "p", std::nullopt, at(6), [](SessionMeta& meta) { meta.title = "Wycena DACHU"; });
    writeItem("note", "p", std::nullopt, at(5),
        [](SessionMeta& meta) { meta.userNote = "Zadzwonić do Łukasza"; });
    writeItem("summary", "p", std::nullopt, at(4));
    writeSummary("summary", "Spółka z Gdańska przyśle ofertę");
    writeItem("body", "p", std::nullopt, at(3));
    TestHome::writeFile("Vessamoor/sessions/body/text.txt", "Treść wklejona: Straße 5");
    writeItem("mail", "p", std::nullopt, at(2), [](SessionMeta& meta) {
        meta.kind = "email";
        meta.email = EmailInfo{QStringLiteral("Øystein <o@example.com>"), {}, {}, {}};
    });
    writeItem("spoken", "p", std::nullopt, at(1));
    writeTranscript("spoken", "1\n00:00:01,000 --> 00:00:03,000\nMówimy o żółtych płytkach\n");

    const struct {
        const char* query;
        const char* id;
    } cases[] = {
        {"wycena dachu", "title"},
        {"lukasza", "note"},
        {"SPOLKA Z GDANSKA", "summary"},
        {"strasse", "body"},
        {"oystein", "mail"},
        {"zoltych plytkach", "spoken"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(idsOf(state().search(QString::fromUtf8(c.query), Nav::home())),
            QStringList{QString::fromUtf8(c.id)})
            << c.query;
}

// Only transcript text lines are indexed. Cue-number lines (signed or not), a text line that is a
// bare number within 64 bits, and timing lines are all dropped. "-> 100 > 90" is kept because it
// is not a timing line. CRLF files parse like LF ones, and text lines are joined by spaces.
TEST_F(Search, TranscriptsAreSearchedByTheirWordsOnly) {
    writeItem("lf", "p", std::nullopt, at(2));
    writeTranscript("lf",
        "12\n00:00:01,000 --> 00:00:02,500\nPierwsza kwestia\n\n"
        "+34\n00:00:03,000 --> 00:00:04,000\n  56  \n\n"
        "-78\n00:00:05,000 --> 00:00:06,000\n99999999999999999999 to nie numer\n\n"
        "90\n00:00:07,000 --> 00:00:08,000\ncena -> 100 > 90\n");
    writeItem("crlf", "p", std::nullopt, at(1));
    writeTranscript("crlf", "21\r\n00:00:01,000 --> 00:00:02,000\r\nDruga kwestia\r\n\r\n");

    const struct {
        const char* query;
        QStringList ids;
    } cases[] = {
        {"12", {}},
        {"34", {}},
        {"56", {}},
        {"78", {}},
        {"21", {}},
        {"-->", {}},
        {"00:00", {}},
        {"99999999999999999999", {"lf"}}, // beyond 64 bits: words, not a cue number
        {"kwestia", {"lf", "crlf"}},
        {"pierwsza kwestia", {"lf"}},
        {"kwestia 99", {"lf"}}, // lines are joined by spaces
        {"-> 100 >", {"lf"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(idsOf(state().search(QString::fromUtf8(c.query), Nav::home())), c.ids) << c.query;
    // The last line of the searchable text is the transcript, with no carriage return left in it.
    EXPECT_EQ(state().searchText(*state().item("crlf")).section(u'\n', -1),
        QStringLiteral("Druga kwestia"));
}

// A snippet keeps 60 characters before the match and 90 after it, with "…" on each cut side. Line
// feeds become spaces, and a character is a whole emoji-with-modifier or an e-plus-accent pair.
TEST_F(Search, SnippetsShowSixtyCharactersBeforeAndNinetyAfter) {
    const auto before = QString(100, u'b');
    const auto after = QString(100, u'a');
    writeItem("long", "p", std::nullopt, at(3));
    writeSummary("long", before + QStringLiteral("TRAFIENIE") + after);
    writeItem("early", "p", std::nullopt, at(2),
        [](SessionMeta& meta) { meta.title = "Trafienie w tytule"; });
    writeItem("marks", "p", std::nullopt, at(1));
    // Each "👍🏽" and "é" (as e plus an accent) counts as one character.
    writeSummary("marks",
        QString(30, u'x') + QStringLiteral("👍🏽e\u0301").repeated(15)
            + QStringLiteral("\nTRAFIENIE\n") + QStringLiteral("e\u0301").repeated(5));

    // Ordered newest first: long (day 3), early (day 2), marks (day 1).
    const auto hits = state().search(QStringLiteral("trafienie"), Nav::home());
    ASSERT_EQ(idsOf(hits), (QStringList{"long", "early", "marks"}));
    EXPECT_EQ(hits[0].snippet, u'…' + QString(60, u'b') + "TRAFIENIE" + QString(90, u'a') + u'…');
    EXPECT_TRUE(hits[1].snippet.startsWith(QStringLiteral("Trafienie w tytule ")));
    EXPECT_FALSE(hits[1].snippet.contains(u'\n'));
    EXPECT_FALSE(hits[1].snippet.endsWith(u'…')) << "the whole searchable text fits";
    // Sixty back: the line feed, fifteen pairs and 29 of the x; ninety on reach the end, where
    // the empty body and sender parts leave two line feeds.
    EXPECT_EQ(hits[2].snippet,
        u'…' + QString(29, u'x') + QStringLiteral("👍🏽e\u0301").repeated(15)
            + QStringLiteral(" TRAFIENIE ") + QStringLiteral("e\u0301").repeated(5)
            + QStringLiteral("  "));
}

// Home covers all projects but not the inbox. The inbox page covers only inbox items, a project
// page covers its own and its groups' items, and a group page only that group's items. Trashed
// items are never found, even from the trash page.
TEST_F(Search, SearchesThePagesItemsOnly) {
    writeConfig(configWith({project("p", "Projekt", {group("g", "Grupa")}), project("q", "Inny")}));
    writeItem("grouped", "p", QStringLiteral("g"), at(4),
        [](SessionMeta& meta) { meta.title = "oferta 1"; });
    writeItem(
        "project", "p", std::nullopt, at(3), [](SessionMeta& meta) { meta.title = "oferta 2"; });
    writeItem(
        "other", "q", std::nullopt, at(2), [](SessionMeta& meta) { meta.title = "oferta 3"; });
    writeItem(
        "inbox", "_inbox", std::nullopt, at(1), [](SessionMeta& meta) { meta.title = "oferta 4"; });
    writeItem("trashed", "p", std::nullopt, at(5), [](SessionMeta& meta) {
        meta.title = "oferta 5";
        meta.trashed = true;
    });
    const auto query = QStringLiteral("oferta");
    EXPECT_EQ(
        idsOf(state().search(query, Nav::home())), (QStringList{"grouped", "project", "other"}));
    EXPECT_EQ(idsOf(state().search(query, Nav::inbox())), QStringList{"inbox"});
    EXPECT_EQ(idsOf(state().search(query, Nav::project("p"))), (QStringList{"grouped", "project"}));
    EXPECT_EQ(idsOf(state().search(query, Nav::group("g"))), QStringList{"grouped"});
    EXPECT_EQ(idsOf(state().search(query, Nav::item("other"))), QStringList{"other"});
    EXPECT_TRUE(state().search(query, Nav::trash()).isEmpty());
}

// Each item's searchable text is built once and cached. Files changed on disk show only after
// reloadSessions(). setUserNote() and setTitle() refresh the cache themselves, and
// forgetSearchText() drops one item's text.
TEST_F(Search, TextsAreBuiltOnceUntilTheNextReloadOrEdit) {
    writeItem("x", "p", std::nullopt, at(1));
    writeSummary("x", "stara treść");
    writeTranscript("x", "1\n00:00:01,000 --> 00:00:02,000\nstare słowa\n");
    EXPECT_EQ(state().search(QStringLiteral("stare"), Nav::home()).size(), 1);

    writeSummary("x", "nowa treść");
    writeTranscript("x", "1\n00:00:01,000 --> 00:00:02,000\nnowe słowa\n");
    EXPECT_EQ(state().search(QStringLiteral("stare"), Nav::home()).size(), 1) << "cached";
    EXPECT_TRUE(state().search(QStringLiteral("nowe"), Nav::home()).isEmpty());

    state().reloadSessions();
    EXPECT_TRUE(state().search(QStringLiteral("stare"), Nav::home()).isEmpty());
    EXPECT_EQ(state().search(QStringLiteral("nowe słowa"), Nav::home()).size(), 1);
    EXPECT_EQ(state().search(QStringLiteral("nowa treść"), Nav::home()).size(), 1);

    state().setUserNote(QStringLiteral("notatka użytkownika"), *state().item("x"));
    EXPECT_EQ(state().search(QStringLiteral("notatka uzytkownika"), Nav::home()).size(), 1);
    state().setTitle(QStringLiteral("Nowy tytuł"), *state().item("x"));
    EXPECT_EQ(state().search(QStringLiteral("nowy tytul"), Nav::home()).size(), 1);

    writeTranscript("x", "1\n00:00:01,000 --> 00:00:02,000\npoprawiona linia\n");
    state().forgetSearchText(QStringLiteral("x"));
    EXPECT_EQ(state().search(QStringLiteral("poprawiona"), Nav::home()).size(), 1);
}

// A reload keeps an item's cached text unless its folder stamp changed. An in-place rewrite leaves
// the stamp alone, while an atomic replace changes it.
TEST_F(Search, AReloadKeepsTheTextsOfUnchangedItemsOnly) {
    writeItem("kept", "p", std::nullopt, at(1));
    writeTranscript("kept", "1\n00:00:01,000 --> 00:00:02,000\nstare słowa\n");
    writeItem("changed", "p", std::nullopt, at(2));
    writeSummary("changed", "stara treść");
    // Folders changed within the stamps' granularity count as changed on every reload.
    QThread::msleep(SessionCache::kStampGranularityNs / 1'000'000 + 100);
    EXPECT_EQ(state().search(QStringLiteral("stare"), Nav::home()).size(), 1);
    EXPECT_EQ(state().search(QStringLiteral("stara"), Nav::home()).size(), 1);

    // Rewritten in place, which leaves the folder's stamp as it was: the kept text shows.
    writeTranscript("kept", "1\n00:00:01,000 --> 00:00:02,000\nnowe słowa\n");
    // Replaced as the application and the processing script replace files.
    FileIO::writeAtomically(TestHome::path() + "/Vessamoor/sessions/changed/result.json",
        R"({"summary":"nowa treść"})");
    state().reloadSessions();
    EXPECT_EQ(idsOf(state().search(QStringLiteral("stare"), Nav::home())), QStringList{"kept"});
    EXPECT_TRUE(state().search(QStringLiteral("stara"), Nav::home()).isEmpty());
    EXPECT_EQ(idsOf(state().search(QStringLiteral("nowa"), Nav::home())), QStringList{"changed"});
}

// The transcript is a link to a file outside the item folder, and its words must not be found.
TEST_F(Search, ATranscriptOutsideTheItemFolderIsNotRead) {
    const auto outside
        = TestHome::writeFile("outside.srt", "1\n00:00:01,000 --> 00:00:02,000\ntajne\n");
    writeItem("x", "p", std::nullopt, at(1));
    QFile::link(outside, TestHome::path() + "/Vessamoor/sessions/x/transcript.srt");
    EXPECT_TRUE(state().search(QStringLiteral("tajne"), Nav::home()).isEmpty());
}

} // namespace
