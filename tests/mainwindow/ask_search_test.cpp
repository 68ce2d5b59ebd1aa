/*
 * Checks the Ask and search field of a scope. AnswerText turns markdown into limited HTML and
 * decides which links it follows. AskBar sends questions and shows running and finished answers
 * read from AppState's processing.asks. AskOrSearch swaps AskBar for LocalSearch with the scope's
 * AI mode, and focus requests must reach only the Home field. Most tests publish answers straight
 * into the asks map under AppState::askKey and emit asksChanged, the signal the widgets follow.
 * Others install a program with StandInPrograms::installClaude whose given text becomes the
 * answer, and wait for the run to end.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include "appstate/app_state.h"
#include "look/spinner.h"
#include "look/text_button.h"
#include "look/theme.h"
#include "mainwindow/answer_text.h"
#include "mainwindow/ask_bar.h"
#include "mainwindow/ask_or_search.h"
#include "mainwindow/local_search.h"
#include "support/browser_stand_in.h"
#include "support/library_fixture.h"
#include "support/snapshot.h"
#include "support/stand_in_programs.h"

using namespace LibraryFixture;

namespace {

class AskSearchTest : public ::testing::Test {
protected:
    // Every test starts from the library writeDomLibrary writes with the claude mode, so kDom
    // scopes show an AskBar until their mode is changed.
    void SetUp() override {
        Snapshot::useTheme();
        writeDomLibrary(QStringLiteral("claude"));
    }

    // Stores the result under the scope's key and emits asksChanged, so bound bars refresh as they
    // would for a real run.
    static void publishAsk(AppState& state, const Nav& scope, const AskResult& result) {
        state.processing.asks.insert(AppState::askKey(scope), result);
        emit state.asksChanged();
    }
};

TEST(AnswerMarkdown, InlineSyntaxIsStyledAndBlocksStayText) {
    const auto font = Theme::text(15);
    // Each snippet is rendered with the 15-point theme font.
    const auto html
        = [&](const char* markdown) { return AnswerText::html(QString::fromUtf8(markdown), font); };
    EXPECT_TRUE(html("**pogrubione** i *kursywa*").contains("font-weight"));
    EXPECT_TRUE(html("**pogrubione** i *kursywa*").contains("font-style:italic"));
    EXPECT_TRUE(html("[strona](https://example.com/a)").contains("href=\"https://example.com/a\""));
    EXPECT_TRUE(html("`kod`").contains("monospace"));

    // Block syntax is shown as typed: headings, lists, quotes, numbered items, fences, rules.
    const char* blocks[] = {"# Nagłówek", "- punkt", "* punkt", "> cytat", "1. pierwszy", "```",
        "---", "Tytuł\n===", "    wcięte"};
    // Read back as plain text, each block must give exactly the typed characters; non-breaking
    // spaces are turned back into plain ones first, so the indented line compares equal however
    // its leading spaces were kept.
    for (const auto* block : blocks) {
        QTextDocument shown;
        shown.setHtml(html(block));
        const auto text = shown.toPlainText().replace(QChar(0x00A0), u' ');
        EXPECT_EQ(text, QString::fromUtf8(block)) << block;
        EXPECT_FALSE(html(block).contains("<h1")) << block;
        EXPECT_FALSE(html(block).contains("<li")) << block;
    }

    // Line breaks stay; raw HTML is text; images are never loaded or shown.
    QTextDocument lines;
    // A newline inside a paragraph survives as a line break.
    lines.setHtml(html("pierwsza\ndruga"));
    EXPECT_EQ(lines.toPlainText(), "pierwsza\ndruga");
    EXPECT_FALSE(html("<b>x</b> <img src=\"http://tracker.example/p.png\">").contains("<img"));
    EXPECT_TRUE(html("<b>x</b>").contains("&lt;b&gt;"));
    // A markdown image is dropped, yet the text after it is kept.
    EXPECT_FALSE(html("![piksel](http://tracker.example/p.png) tekst").contains("img"));
    EXPECT_TRUE(html("![piksel](http://tracker.example/p.png) tekst").contains("tekst"));
}

TEST(AnswerLinks, OnlyWebAndVessamoorLinksAreFollowed) {
    // http and https in any letter case and the vessamoor scheme are followed; other schemes, a
    // scheme with no address, a relative path and the empty URL are not.
    const std::pair<const char*, bool> cases[] = {
        {"https://example.com/x", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"vessamoor://temat/dom", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:a@example.com", false},
        {"ftp://example.com/f", false},
        {"smb://server/share", false},
        {"http:", false},
        {"wzgledny/adres", false},
        {"", false},
    };
    for (const auto& [link, followable] : cases)
        EXPECT_EQ(AnswerText::isFollowable(QUrl(QString::fromUtf8(link))), followable) << link;
}

TEST_F(AskSearchTest, AnswerLinksGoThroughTheAppAndRefusedOnesDoNothing) {
    AppState state;
    AnswerText answer(state);
    EXPECT_FALSE(answer.openExternalLinks());
    QSignalSpy refused(&answer, &AnswerText::linkRefused);
    emit answer.linkActivated(QStringLiteral("file:///etc/passwd"));
    emit answer.linkActivated(QStringLiteral("javascript:alert(1)"));
    EXPECT_EQ(refused.count(), 2);
    EXPECT_EQ(state.nav, Nav::home());

    emit answer.linkActivated(QStringLiteral("vessamoor://temat/dom"));
    EXPECT_EQ(state.nav, Nav::project(kDom));
}

// An answer left while xdg-open still waits for the browser it started: the browser stays
// open, and its end is no error of the page that has gone.
TEST_F(AskSearchTest, AnAnswerLeftWhileTheBrowserRunsLeavesItOpenAndSaysNothing) {
    // The browser launched for the link waits until released; deleting the answer before that
    // checks that the process outlives the widget and that its later end raises no errorShown.
    BrowserStandIn browser(BrowserStandIn::Behaviour::waits);
    AppState state;
    QSignalSpy errors(&state, &AppState::errorShown);
    auto* answer = new AnswerText(state);
    emit answer->linkActivated(QStringLiteral("https://example.com/oferta"));
    ASSERT_TRUE(browser.waitForOpened(1));
    delete answer;
    browser.release();
    EXPECT_TRUE(browser.waitForEnds(1)) << "xdg-open was killed with the answer";
    EXPECT_EQ(errors.count(), 0);
}

TEST_F(AskSearchTest, BlankQuestionsStayInTheFieldAndOthersAreSentAsTyped) {
    StandInPrograms::installClaude("Odpowiedź");
    AppState state;
    AskBar bar(state, Nav::project(kDom), QStringLiteral("Zapytaj"));
    // Blanks include a no-break space and the Unicode line separator, which count as whitespace; a
    // blank question stays in the field as typed and nothing is asked.
    const struct {
        QString typed;
        bool sent;
    } cases[] = {
        {"", false},
        {"   ", false},
        {"\t \t", false},
        {QStringLiteral("\u00A0\u2028"), false},
        {"  Ile kosztują okna?  ", true},
    };
    for (const auto& c : cases) {
        state.clearAsk(Nav::project(kDom));
        bar.field()->setText(c.typed);
        bar.send();
        const bool asked = state.processing.asks.contains(AppState::askKey(Nav::project(kDom)));
        EXPECT_EQ(asked, c.sent) << c.typed.toStdString();
        EXPECT_EQ(bar.field()->text(), c.sent ? QString() : c.typed) << c.typed.toStdString();
    }
    // The sent question is stored trimmed of its outer spaces, and the field was emptied after
    // sending.
    EXPECT_EQ(state.processing.asks.value(AppState::askKey(Nav::project(kDom))).question,
        "Ile kosztują okna?");
}

TEST_F(AskSearchTest, RunningShowsTheSpinnerThenTheAnswerUntilCleared) {
    AppState state;
    AskBar bar(state, Nav::project(kDom), QStringLiteral("Zapytaj"));
    AskBar other(state, Nav::home(), QStringLiteral("Zapytaj"));
    EXPECT_FALSE(bar.answerBlock()->isVisibleTo(&bar));
    bar.field()->setText("Pytanie");
    EXPECT_TRUE(bar.sendButton()->isVisibleTo(&bar));

    // While running, the send button gives way to the spinner and the running text, and the clear
    // button stays hidden until there is an answer.
    publishAsk(state, Nav::project(kDom), {"Pytanie", std::nullopt, true});
    EXPECT_TRUE(bar.spinner()->isVisibleTo(&bar));
    EXPECT_FALSE(bar.sendButton()->isVisibleTo(&bar));
    EXPECT_TRUE(bar.runningLabel()->isVisibleTo(&bar));
    EXPECT_EQ(bar.runningLabel()->text(), "Claude przegląda materiały…");
    EXPECT_FALSE(bar.clearButton()->isVisibleTo(&bar));

    publishAsk(state, Nav::project(kDom), {"Pytanie", "**Tak**", false});
    // An answer published for Home must not touch this project's bar.
    publishAsk(state, Nav::home(), {"Inne", "Nie", false});
    EXPECT_FALSE(bar.spinner()->isVisibleTo(&bar));
    EXPECT_FALSE(bar.runningLabel()->isVisibleTo(&bar));
    EXPECT_TRUE(bar.answerText()->isVisibleTo(&bar));
    EXPECT_EQ(bar.questionLabel()->text(), "Pytanie");

    // Clearing removes only this scope's ask; the Home bar keeps its answer block.
    bar.clearButton()->click();
    EXPECT_FALSE(bar.answerBlock()->isVisibleTo(&bar));
    EXPECT_TRUE(other.answerBlock()->isVisibleTo(&other)) << "only that scope's answer goes";
}

TEST_F(AskSearchTest, AskingWithTheStandInShowsItsMarkdownAnswer) {
    // The installed program answers with markdown holding a vessamoor link; Return sends the
    // question, and the wait ends once the ask stops running, after at most 20 seconds.
    StandInPrograms::installClaude(
        "**Okna** kosztują 21 000 zł — zob. [ofertę](vessamoor://notatka/a).\nDruga linia.");
    writeItem("a", kDom);
    writeStatus("a", "done");
    AppState state;
    AskOrSearch field(state, Nav::project(kDom), QStringLiteral("Zapytaj o Dom…"));
    auto* bar = field.askBar();
    ASSERT_NE(bar, nullptr);
    bar->field()->setText("Ile kosztują okna?");
    QTest::keyClick(bar->field(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !state.processing.asks.value(AppState::askKey(Nav::project(kDom))).running; },
        20000));
    EXPECT_TRUE(bar->answerText()->isVisibleTo(bar));
    // The link reaches the answer's HTML intact.
    EXPECT_TRUE(bar->answerText()->text().contains("href=\"vessamoor://notatka/a\""));
    Snapshot::save(Snapshot::grabAt(&field, 760), "ask_bar_answer");
}

TEST_F(AskSearchTest, TheFieldFollowsTheScopesAIMode) {
    AppState state;
    AskOrSearch field(state, Nav::project(kDom), QStringLiteral("Zapytaj o Dom…"));
    EXPECT_NE(field.askBar(), nullptr);
    // Both off and local replace the AskBar with a LocalSearch; claude brings the AskBar back.
    for (const auto mode : {AIMode::off, AIMode::local}) {
        state.setAIMode(mode, kDom);
        EXPECT_EQ(field.askBar(), nullptr);
        EXPECT_NE(field.localSearch(), nullptr);
    }
    state.setAIMode(AIMode::claude, kDom);
    EXPECT_NE(field.askBar(), nullptr);
}

TEST_F(AskSearchTest, LocalSearchShowsResultsFromTwoCharactersAndAtMostTwenty) {
    // Twenty-five items k00 to k24 in kDom, a minute apart, each with its own title and a note
    // that mentions dębu.
    for (int i = 0; i < 25; ++i) {
        writeItem(QStringLiteral("k%1").arg(i, 2, 10, QChar(u'0')), kDom, std::nullopt,
            QDateTime(QDate(2024, 3, 2), QTime(9, i), Qt::UTC), [i](SessionMeta& meta) {
                meta.title = QStringLiteral("Kuchnia %1").arg(i);
                meta.userNote = QStringLiteral("Blat z dębu i zlew z granitu, wersja %1.").arg(i);
            });
    }
    AppState state;
    state.setAIMode(AIMode::off, kDom);
    LocalSearch search(state, Nav::project(kDom));
    // Under two characters the results stay hidden; kq matches nothing and shows the empty line;
    // debu is expected to find every note's dębu, and of the 25 matches only 20 rows are shown.
    const struct {
        QString query;
        bool results;
        qsizetype rows;
        bool empty;
    } cases[] = {
        {"", false, 0, false},
        {"k", false, 0, false},
        {"kq", true, 0, true},
        {"Kuchnia 7", true, 1, false},
        {"debu", true, 20, false},
    };
    for (const auto& c : cases) {
        search.field()->setText(c.query);
        EXPECT_EQ(search.results()->isVisibleTo(&search), c.results) << c.query.toStdString();
        if (!c.results)
            continue;
        EXPECT_EQ(search.rows().size(), c.rows) << c.query.toStdString();
        EXPECT_EQ(search.emptyLine()->isVisibleTo(&search), c.empty) << c.query.toStdString();
    }
    EXPECT_TRUE(search.clearButton()->isVisibleTo(&search));
    Snapshot::save(Snapshot::grabAt(&search, 760), "local_search_results");

    search.field()->setText("Kuchnia 7");
    ASSERT_EQ(search.rows().size(), 1);
    // Clicking the single row navigates to that item.
    QTest::mouseClick(search.rows().first(), Qt::LeftButton);
    EXPECT_EQ(state.nav, Nav::item("k07"));
}

TEST_F(AskSearchTest, FocusRequestsReachOnlyTheHomeField) {
    AppState state;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* home = new AskOrSearch(state, Nav::home(), QStringLiteral("Zapytaj"));
    auto* onProject = new AskOrSearch(state, Nav::project(kDom), QStringLiteral("Zapytaj"));
    layout->addWidget(home);
    layout->addWidget(onProject);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // The project's field holds the focus before the request, so focus landing on Home's field
    // shows that focusAsk picks the Home field, not the focused one.
    onProject->askBar()->field()->setFocus();
    state.focusAsk();
    EXPECT_TRUE(home->askBar()->field()->hasFocus());

    // With Home gone, the request is ignored: the project's field does not take the focus.
    delete home;
    // Focus is parked on the window so that any later focus on the project's field could only come
    // from focusAsk.
    window.setFocus();
    state.focusAsk();
    EXPECT_FALSE(onProject->askBar()->field()->hasFocus());
}

} // namespace
