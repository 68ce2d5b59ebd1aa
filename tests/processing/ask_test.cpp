/*
 * Tests AppState::ask with the claude tool as the backend. The fixtures' script records its
 * prompt, arguments, working folder and model variable under the test home; the tests compare
 * those records with the resulting AskResult. A result holds the question, an optional answer and
 * a running flag, and asksChanged fires once at the start and once when the answer lands. Further
 * cases cover bad output, timeouts, a missing sessions folder, overlapping questions for one scope
 * and a state destroyed mid-run.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include "ai_feature_fixture.h"
#include "appstate/app_state.h"
#include "library/paths.h"
#include "pipeline_fixture.h"
#include "processing/claude_code.h"
#include "support/interface_language.h"
#include "support/test_home.h"

using namespace AIFeatureFixture;
using namespace PipelineFixture;

namespace {

const Nav kShop = Nav::project(kSklep);

// Answers with the bytes of ~/claude-answer.
void installAnswering(const QByteArray& answer) {
    // The answer sits in a file and is printed with cat. This lets any bytes, including invalid
    // UTF-8 and a megabyte of output, pass through without being embedded in the script.
    TestHome::writeFile(QStringLiteral("claude-answer"), answer);
    installClaudeRunning("cat \"$HOME/claude-answer\"\n");
}

class AskWithClaudeCode : public ::testing::Test {
protected:
    // "claude" forces the tool backend, so detection plays no part in these tests.
    void SetUp() override { writeLibrary(QStringLiteral("claude")); }

    InterfaceLanguage polish{"pl"};
};

TEST_F(AskWithClaudeCode, AsksTheToolOverTheLibraryAndShowsItsTrimmedAnswer) {
    installAnswering(" Odpowiedź:\n 12 000 zł \n");
    Session session;
    auto& state = *session.state;
    QSignalSpy changes(&state, &AppState::asksChanged);

    const auto question
        = QStringLiteral("Ile kosztuje \"strona\"? $(touch pwned) Materiały (foldery).");
    // Whitespace around the question is stripped before it is stored. Its quotes and $(...) must
    // reach the tool as text, so no pwned file may appear.
    state.ask(QStringLiteral(" \n") + question + QStringLiteral("\t\n"), kShop);
    // The first emission comes synchronously with the running result, whose answer is still
    // nullopt.
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(state.processing.asks.value(AppState::askKey(kShop)),
        (AskResult{question, std::nullopt, true}));

    ASSERT_TRUE(waitForAnswer(state, kShop));
    // Only outer whitespace is trimmed from the output; the inner newline and space survive.
    EXPECT_EQ(state.processing.asks.value(AppState::askKey(kShop)),
        (AskResult{question, QStringLiteral("Odpowiedź:\n 12 000 zł"), false}));
    EXPECT_EQ(changes.size(), 2);

    const auto sessions = Paths::sessions();
    EXPECT_EQ(claudeRecord(QStringLiteral("prompt")),
        TestHome::golden(
            QStringLiteral("ask/claude_code_prompt.txt"), QStringLiteral("SESSIONS"), sessions));
    // Ask allows read-only tools and the sessions folder only, in default permission mode. With no
    // model configured, no --model argument follows the nine fixed ones.
    EXPECT_EQ(claudeArguments(),
        QStringList({QStringLiteral("-p"), QStringLiteral("--allowedTools"), QStringLiteral("Read"),
            QStringLiteral("Glob"), QStringLiteral("Grep"), QStringLiteral("--add-dir"), sessions,
            QStringLiteral("--permission-mode"), QStringLiteral("default")}));
    EXPECT_EQ(claudeRecord(QStringLiteral("dir")), sessions);
    EXPECT_EQ(claudeRecord(QStringLiteral("pwd")).trimmed(), sessions);
    // "unset" is what the script records when it finds no model variable in its environment.
    EXPECT_EQ(claudeRecord(QStringLiteral("model")), u"unset");
    EXPECT_FALSE(QFile::exists(sessions + QStringLiteral("/pwned")));
    EXPECT_TRUE(session.errors.isEmpty());
}

// Empty, blank and invalid UTF-8 output all give the same no-answer text. A one-mebibyte output
// must come back whole rather than cut short or stalled on a full pipe.
TEST_F(AskWithClaudeCode, WhatTheToolPrintsBecomesTheAnswer) {
    const auto noAnswer = QStringLiteral(
        "Nie udało się uzyskać odpowiedzi (sprawdź, czy Claude Code jest zalogowany).");
    const struct {
        const char* name;
        QByteArray output;
        QString answer;
    } cases[] = {
        {"good", "Tak — w mailu z 2 marca.\n", QStringLiteral("Tak — w mailu z 2 marca.")},
        {"empty", "", noAnswer},
        {"only white space", " \n\t\n", noAnswer},
        {"invalid UTF-8", "Odpowied\xff\xfe", noAnswer},
        {"larger than a pipe", QByteArray(1 << 20, 'a'), QString(1 << 20, u'a')},
    };
    Session session;
    for (const auto& c : cases) {
        installAnswering(c.output);
        session.state->ask(QString::fromLatin1(c.name), Nav::home());
        ASSERT_TRUE(waitForAnswer(*session.state, Nav::home())) << c.name;
        EXPECT_EQ(session.state->processing.asks.value(AppState::askKey(Nav::home())),
            (AskResult{QString::fromLatin1(c.name), c.answer, false}))
            << c.name;
    }
}

// A configured model travels as an environment value and as a trailing --model pair after the nine
// fixed arguments; its quotes and $(id) stay literal. An empty model is treated like no model.
TEST_F(AskWithClaudeCode, TheConfiguredModelTravelsInTheEnvironment) {
    installAnswering("ok");
    const struct {
        std::optional<QString> model;
        QStringList extra;
        QString recorded;
    } cases[] = {
        {std::nullopt, {}, QStringLiteral("unset")},
        {QString(), {}, QStringLiteral("unset")},
        {QStringLiteral("opus \"$(id)\""),
            {QStringLiteral("--model"), QStringLiteral("opus \"$(id)\"")},
            QStringLiteral("opus \"$(id)\"")},
    };
    Session session;
    for (const auto& c : cases) {
        session.state->updateConfig([&](AppConfig& config) { config.claudeModel = c.model; });
        session.state->ask(QStringLiteral("Pytanie"), kShop);
        ASSERT_TRUE(waitForAnswer(*session.state, kShop));
        EXPECT_EQ(claudeArguments().mid(9), c.extra) << c.recorded.toStdString();
        EXPECT_EQ(claudeRecord(QStringLiteral("model")), c.recorded);
    }
}

// A whitespace-only question leaves the map empty, emits nothing and starts no run. The 200 ms
// wait gives a wrongly started run time to show up in claudeRuns.
TEST_F(AskWithClaudeCode, ABlankQuestionChangesNothing) {
    installAnswering("ok");
    Session session;
    QSignalSpy changes(session.state.get(), &AppState::asksChanged);
    session.state->ask(QStringLiteral(" \n\t "), kShop);
    EXPECT_TRUE(session.state->processing.asks.isEmpty());
    EXPECT_EQ(changes.size(), 0);
    QTest::qWait(200);
    EXPECT_EQ(claudeRuns(), 0);
}

// The prompt names its scope in a "Zakres: <label>." line and lists at most 80 items, 80 of the
// 100 for the project. A scope with nothing to list writes "(brak materiałów)" before the
// question. An unknown project gets an empty label, while inbox and trash get fixed labels.
TEST_F(AskWithClaudeCode, PromptNamesTheScopeAndAtMost80ClaudeItems) {
    installAnswering("ok");
    writeManyItems(100);
    Session session;
    const auto itemLines
        = [] { return claudeRecord(QStringLiteral("prompt")).count(QStringLiteral("\n- [")); };
    const auto offTitle = session.state->item(kOffItem)->title();
    const struct {
        Nav scope;
        QString label;
        qsizetype lines;
    } cases[] = {
        {kShop, QStringLiteral("Sklep"), 80},
        {Nav::group(QStringLiteral("g-oferty")), QStringLiteral("Sklep / Oferty"), 1},
        {Nav::item(kClaudeItem), QStringLiteral("Wycena"), 1},
        {Nav::project(QStringLiteral("cichy")), QStringLiteral("Cichy"), 0},
        {Nav::item(kOffItem), offTitle, 0},
        {Nav::project(QStringLiteral("nie-ma")), QString(), 0},
        {Nav::inbox(), QStringLiteral("przypięte"), 0},
        {Nav::trash(), QStringLiteral("kosz"), 0},
    };
    for (const auto& c : cases) {
        session.state->ask(QStringLiteral("Co dalej?"), c.scope);
        ASSERT_TRUE(waitForAnswer(*session.state, c.scope));
        const auto prompt = claudeRecord(QStringLiteral("prompt"));
        const auto key = AppState::askKey(c.scope);
        EXPECT_TRUE(prompt.contains(QStringLiteral("Zakres: ") + c.label + QStringLiteral(".\n\n")))
            << key.toStdString();
        EXPECT_EQ(itemLines(), c.lines) << key.toStdString();
        EXPECT_EQ(prompt.contains(QStringLiteral(":\n(brak materiałów)\n\nPytanie")), c.lines == 0)
            << key.toStdString();
    }
}

// 140 KiB exceeds the size one argument may take on Linux. The question therefore only arrives
// whole if the prompt goes over standard input.
TEST_F(AskWithClaudeCode, AQuestionPastTheArgumentLimitIsAskedWhole) {
    installAnswering("ok");
    Session session;
    const auto question = QString(140 * 1024, u'x');
    session.state->ask(question, Nav::home());
    ASSERT_TRUE(waitForAnswer(*session.state, Nav::home()));
    EXPECT_EQ(session.state->processing.asks.value(AppState::askKey(Nav::home())).answer,
        QStringLiteral("ok"));
    EXPECT_TRUE(claudeRecord(QStringLiteral("prompt")).contains(question));
}

// A 1-second limit stops the sleeping script, and the timeout text becomes the answer with running
// cleared. Removing the runs record resets claudeRuns before the second part.
TEST_F(AskWithClaudeCode, AToolThatRunsTooLongOrCannotStartGivesItsReasonAsTheAnswer) {
    installClaudeRunning("sleep 600\n");
    Session session;
    auto& state = *session.state;
    state.updateConfig([](AppConfig& config) { config.claudeAskTimeLimit = 1; });

    state.ask(QStringLiteral("Pytanie"), Nav::home());
    ASSERT_TRUE(waitForAnswer(state, Nav::home()));
    EXPECT_EQ(state.processing.asks.value(AppState::askKey(Nav::home())).answer,
        ClaudeCode::timedOut(1, ClaudeCode::Work::question));
    EXPECT_FALSE(state.processing.asks.value(AppState::askKey(Nav::home())).running);
    QFile::remove(TestHome::path() + QStringLiteral("/claude-run/runs"));

    // The tool runs inside the library's item folders; without them it cannot start.
    ASSERT_TRUE(QDir(Paths::sessions()).removeRecursively());
    state.ask(QStringLiteral("Pytanie"), Nav::home());
    ASSERT_TRUE(waitForAnswer(state, Nav::home()));
    const auto answer
        = state.processing.asks.value(AppState::askKey(Nav::home())).answer.value_or(QString());
    // The prefix must be followed by the reason from the failed start. No run is counted because
    // the script never executed.
    EXPECT_TRUE(answer.startsWith(QStringLiteral("Nie udało się uruchomić Claude: ")))
        << answer.toStdString();
    EXPECT_GT(answer.size(), QStringLiteral("Nie udało się uruchomić Claude: ").size());
    EXPECT_EQ(claudeRuns(), 0);
    EXPECT_TRUE(session.errors.isEmpty()) << "Ask shows its errors as the answer";
}

// The first question's tool waits for ~/release; the second answers at once.
const QByteArray heldFirst = R"sh(
case "$prompt" in
*pierwsze*) while [ ! -e "$HOME/release" ]; do sleep 0.05; done; echo "odpowiedź pierwsza" ;;
*) echo "odpowiedź druga" ;;
esac
touch "$HOME/claude-done"
)sh";

// Both questions go to one scope. The second replaces the first as the visible result and answers
// first. The first's late answer then overwrites it, arriving paired with "pierwsze?" and never
// attached to "drugie?".
TEST_F(AskWithClaudeCode, TheAnswerThatArrivesLastStaysWithItsOwnQuestion) {
    installClaudeRunning(heldFirst);
    Session session;
    auto& state = *session.state;
    const auto key = AppState::askKey(kShop);

    state.ask(QStringLiteral("pierwsze?"), kShop);
    state.ask(QStringLiteral("drugie?"), kShop);
    EXPECT_EQ(state.processing.asks.value(key),
        (AskResult{QStringLiteral("drugie?"), std::nullopt, true}));
    ASSERT_TRUE(waitForAnswer(state, kShop));
    EXPECT_EQ(state.processing.asks.value(key),
        (AskResult{QStringLiteral("drugie?"), QStringLiteral("odpowiedź druga"), false}));

    TestHome::writeFile(QStringLiteral("release"), {});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return state.processing.asks.value(key).question == u"pierwsze?"; }));
    EXPECT_EQ(state.processing.asks.value(key),
        (AskResult{QStringLiteral("pierwsze?"), QStringLiteral("odpowiedź pierwsza"), false}));
}

// The held run outlives the destroyed state. claude-done marks that the script finished, and the
// end of the process must then touch nothing freed.
TEST_F(AskWithClaudeCode, AnAnswerAfterTheStateIsGoneTouchesNothing) {
    installClaudeRunning(heldFirst);
    Session session;
    session.state->ask(QStringLiteral("pierwsze?"), kShop);
    session.state.reset();
    TestHome::writeFile(QStringLiteral("release"), {});
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return QFile::exists(TestHome::path() + QStringLiteral("/claude-done")); }, 20000));
    QTest::qWait(300); // the child's end reaches the event loop
    EXPECT_TRUE(session.errors.isEmpty());
}

// Home, inbox and trash render as plain words. Project, group and item render as kind("id"), with
// the id quoted.
TEST(AskKey, TheNavigationValueInTextualForm) {
    const struct {
        Nav scope;
        const char* key;
    } cases[] = {
        {Nav::home(), "home"},
        {Nav::inbox(), "inbox"},
        {Nav::trash(), "trash"},
        {Nav::project(QStringLiteral("x")), "project(\"x\")"},
        {Nav::group(QStringLiteral("g-x")), "group(\"g-x\")"},
        {Nav::item(QStringLiteral("x")), "item(\"x\")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppState::askKey(c.scope), QString::fromLatin1(c.key));
}

} // namespace
