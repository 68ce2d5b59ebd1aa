/*
 * Translation through a ClaudeCode child running the shell script installed by
 * installClaudeRunning. The script takes its input path, output path and language from the prompt,
 * records its input under ~/claude-run, writes a half array, and waits on ~/hold-<language> before
 * writing its answer. Tests call AppState::translate, watch processing.translating and
 * translationsChanged, and check the prompt, the tool arguments, the files left in the item folder
 * and the errors shown. Holds, the answer file and the silent flag under ~ steer each run.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "ai_feature_fixture.h"
#include "appstate/app_state.h"
#include "itempage/transcript_lines.h"
#include "library/paths.h"
#include "pipeline_fixture.h"
#include "processing/claude_code.h"
#include "support/interface_language.h"
#include "support/test_home.h"

using namespace AIFeatureFixture;
using namespace PipelineFixture;

namespace {

// Reads the input and output paths from the prompt, keeps a copy of the input, writes half an
// array to the output, waits while ~/hold-<language> exists, then writes ~/claude-answer to the
// output (nothing more with ~/claude-silent, else a copy of the input) and leaves
// ~/claude-done-<language>.
const QByteArray translator = R"sh(
in=$(printf '%s\n' "$prompt" | sed -n 's/^Wejście: \(.*\) — tablica JSON z .*/\1/p')
out=$(printf '%s\n' "$prompt" | sed -n 's/^Zapisz do \(.*\) tablicę JSON z DOKŁADNIE .*/\1/p')
lang=$(printf '%s\n' "$prompt" | sed -n '1s/^.*na język: \(.*\)\.$/\1/p')
cp "$in" "$HOME/claude-run/input-$lang"
printf '["Good morning."' >"$out"
touch "$HOME/claude-half-$lang"
while [ -e "$HOME/hold-$lang" ]; do sleep 0.05; done
if [ -e "$HOME/claude-answer" ]; then cat "$HOME/claude-answer" >"$out"
elif [ ! -e "$HOME/claude-silent" ]; then cp "$in" "$out"; fi
touch "$HOME/claude-done-$lang"
echo "$out"
)sh";

class TranslateWithClaudeCode : public ::testing::Test {
protected:
    void SetUp() override {
        writeLibrary(QStringLiteral("claude"));
        // Library in "claude" mode with the translator installed before any Session builds a
        // state.
        installClaudeRunning(translator);
    }

    static SessionItem claudeItem(const Session& session) {
        return *session.state->item(kClaudeItem);
    }
    // The item folder's files; before any translation, the item's own two.
    static QStringList itemFiles() { return listing(Paths::sessions() + u'/' + kClaudeItem); }
    static inline const QStringList kOwnFiles{"result.json", "session.json"};
    // A successful English translation adds only transcript.en.json to the item folder.
    static inline const QStringList kTranslated{
        "result.json", "session.json", "transcript.en.json"};

    InterfaceLanguage polish{"pl"};
};

TEST_F(TranslateWithClaudeCode, TheToolTranslatesItsOwnInputIntoTheOutputFile) {
    Session session;
    auto& state = *session.state;
    QSignalSpy changes(&state, &AppState::translationsChanged);

    state.translate(claudeItem(session), kLines, QStringLiteral("en"));
    // Tracked under "<item>:en" from the call onward, with one translationsChanged at the start
    // and one at the end.
    EXPECT_EQ(state.processing.translating, QSet<QString>{kClaudeItem + QStringLiteral(":en")});
    EXPECT_EQ(changes.size(), 1);
    ASSERT_TRUE(waitForTranslations(state));
    EXPECT_EQ(changes.size(), 2);

    const auto dir = Paths::sessions() + u'/' + kClaudeItem;
    // The input and the draft are the run's own temporary files.
    static const QRegularExpression temporary(QStringLiteral(R"(\.json\.[A-Za-z0-9]{6}(?= ))"));
    const auto prompt
        = claudeRecord(QStringLiteral("prompt")).replace(temporary, QStringLiteral(".json.XXXXXX"));
    EXPECT_EQ(prompt,
        TestHome::golden(
            QStringLiteral("translation/claude_code_prompt.txt"), QStringLiteral("DIR"), dir));
    // The tool may only read and write, only in the item folder, with edits accepted.
    EXPECT_EQ(claudeArguments(),
        QStringList({QStringLiteral("-p"), QStringLiteral("--allowedTools"), QStringLiteral("Read"),
            QStringLiteral("Write"), QStringLiteral("--add-dir"), dir,
            QStringLiteral("--permission-mode"), QStringLiteral("acceptEdits")}));
    EXPECT_EQ(claudeRecord(QStringLiteral("dir")), dir);
    // The child runs inside the item folder.
    EXPECT_EQ(claudeRecord(QStringLiteral("pwd")).trimmed(), dir);
    EXPECT_EQ(claudeRecord(QStringLiteral("input-en")).toUtf8(), kLinesJSON);

    // Without ~/claude-answer, the script copies its input, so the translation equals the lines.
    EXPECT_EQ(contents(claudeItemFile(QStringLiteral("transcript.en.json"))), kLinesJSON);
    EXPECT_EQ(itemFiles(), kTranslated);
    EXPECT_TRUE(session.errors.isEmpty());
}

// Unlike the server route, only a wrong count reports the mismatch; an empty, non-UTF-8, non-array
// or non-string answer is reported as a failed translation.
TEST_F(TranslateWithClaudeCode, OnlyAnArrayOfOneStringPerLineStays) {
    const auto unusable = QStringLiteral("Nie udało się przetłumaczyć transkrypcji.");
    const auto mismatch
        = QStringLiteral("Tłumaczenie nie zgadza się z liczbą linijek — spróbuj ponownie.");
    const struct {
        const char* name;
        QByteArray written;
        QString error; // empty: the file stays
    } cases[] = {
        {"good", R"(["Good morning.", "Price: 12,000 zł", "Until \"tomorrow\""])", {}},
        {"empty", "", unusable},
        {"invalid UTF-8", "[\"\xff\", \"b\", \"c\"]", unusable},
        {"wrong count", R"(["a", "b"])", mismatch},
        {"no array", R"({"0": "a", "1": "b", "2": "c"})", unusable},
        {"not strings", "[1, 2, 3]", unusable},
    };
    Session session;
    for (const auto& c : cases) {
        session.errors.clear();
        // Overwritten for each case, so each run writes this case's answer.
        TestHome::writeFile(QStringLiteral("claude-answer"), c.written);
        session.state->translate(claudeItem(session), kLines, QStringLiteral("en"));
        ASSERT_TRUE(waitForTranslations(*session.state)) << c.name;

        const auto output = claudeItemFile(QStringLiteral("transcript.en.json"));
        if (c.error.isEmpty()) {
            EXPECT_EQ(contents(output), c.written) << c.name;
            EXPECT_TRUE(session.errors.isEmpty()) << c.name;
        } else {
            EXPECT_FALSE(QFile::exists(output)) << c.name;
            EXPECT_EQ(session.errors, QStringList{c.error}) << c.name;
        }
        EXPECT_EQ(itemFiles(), c.error.isEmpty() ? kTranslated : kOwnFiles) << c.name;
    }
}

// With ~/claude-silent, the draft keeps only the half array written first, so the run fails; the
// transcript.en.json left beforehand is gone afterwards and is not taken as this run's result.
TEST_F(TranslateWithClaudeCode, AnOutputFromAnEarlierRunNeverPassesForANewOne) {
    TestHome::writeFile(QStringLiteral("claude-silent"), {});
    const auto output = claudeItemFile(QStringLiteral("transcript.en.json"));
    TestHome::writeFile(QDir(TestHome::path()).relativeFilePath(output), kLinesJSON);
    Session session;
    session.state->translate(claudeItem(session), kLines, QStringLiteral("en"));
    ASSERT_TRUE(waitForTranslations(*session.state));
    EXPECT_EQ(claudeRuns(), 1);
    EXPECT_FALSE(QFile::exists(output));
    EXPECT_EQ(
        session.errors, QStringList{QStringLiteral("Nie udało się przetłumaczyć transkrypcji.")});
}

TEST_F(TranslateWithClaudeCode, NothingRunsWithoutClaudeWithoutLinesOrForABadLanguageCode) {
    Session session;
    auto& state = *session.state;
    QSignalSpy changes(&state, &AppState::translationsChanged);
    // Three refused calls: an item whose AI is off, no lines, and a language code with path
    // separators.
    state.translate(*state.item(kOffItem), kLines, QStringLiteral("en"));
    state.translate(claudeItem(session), {}, QStringLiteral("en"));
    state.translate(claudeItem(session), kLines, QStringLiteral("x/../../y"));
    EXPECT_TRUE(state.processing.translating.isEmpty());
    EXPECT_EQ(changes.size(), 0);
    // Gives any wrongly started child time to leave a record.
    QTest::qWait(200);
    EXPECT_EQ(claudeRuns(), 0);
    // The item whose AI is off keeps only its metadata.
    EXPECT_EQ(listing(Paths::sessions() + u'/' + kOffItem), QStringList{"session.json"});
}

TEST_F(TranslateWithClaudeCode, OneRunPerLanguageEachWithItsOwnInput) {
    TestHome::writeFile(QStringLiteral("hold-en"), {});
    TestHome::writeFile(QStringLiteral("hold-de"), {});
    Session session;
    auto& state = *session.state;
    const auto english = kClaudeItem + QStringLiteral(":en");
    const auto german = kClaudeItem + QStringLiteral(":de");

    state.translate(claudeItem(session), kLines, QStringLiteral("en"));
    // The repeated English call is ignored: two languages are tracked and two runs happen.
    state.translate(claudeItem(session), kLines, QStringLiteral("en"));
    state.translate(claudeItem(session), kLines, QStringLiteral("de"));
    EXPECT_EQ(state.processing.translating, (QSet<QString>{english, german}));
    // Both children have copied their inputs before the holds are lifted.
    ASSERT_TRUE(QTest::qWaitFor([] {
        return !claudeRecord(QStringLiteral("input-en")).isEmpty()
            && !claudeRecord(QStringLiteral("input-de")).isEmpty();
    }));

    // English ends first and removes its input; German still reads its own afterwards.
    QFile::remove(TestHome::path() + QStringLiteral("/hold-en"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !state.processing.translating.contains(english); }, 20000));
    // German is still held after English ends.
    EXPECT_TRUE(state.processing.translating.contains(german));
    QFile::remove(TestHome::path() + QStringLiteral("/hold-de"));
    ASSERT_TRUE(waitForTranslations(state));

    EXPECT_EQ(contents(claudeItemFile(QStringLiteral("transcript.en.json"))), kLinesJSON);
    EXPECT_EQ(contents(claudeItemFile(QStringLiteral("transcript.de.json"))), kLinesJSON);
    EXPECT_EQ(claudeRuns(), 2);
    EXPECT_TRUE(session.errors.isEmpty());
}

TEST_F(TranslateWithClaudeCode, AToolThatCannotStartIsShown) {
    Session session;
    const auto item = claudeItem(session);
    // The tool runs inside the item folder; without it the child cannot start.
    ASSERT_TRUE(QDir(item.dir).removeRecursively());
    session.state->translate(item, kLines, QStringLiteral("en"));
    ASSERT_TRUE(waitForTranslations(*session.state));
    ASSERT_EQ(session.errors.size(), 1);
    EXPECT_TRUE(session.errors[0].startsWith(QStringLiteral("Nie udało się uruchomić Claude: ")))
        << session.errors[0].toStdString();
    // No run record, because the child never started.
    EXPECT_EQ(claudeRuns(), 0);
}

// The state gone, no error is shown, and no translation stays: it was never checked.
TEST_F(TranslateWithClaudeCode, AnEndAfterTheStateIsGoneLeavesNothing) {
    // The hold keeps the run in progress while the state is destroyed.
    TestHome::writeFile(QStringLiteral("hold-en"), {});
    Session session;
    session.state->translate(claudeItem(session), kLines, QStringLiteral("en"));
    ASSERT_TRUE(
        QTest::qWaitFor([] { return !claudeRecord(QStringLiteral("input-en")).isEmpty(); }));
    session.state.reset();
    QFile::remove(TestHome::path() + QStringLiteral("/hold-en"));
    // The script completes on its own once released.
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return QFile::exists(TestHome::path() + QStringLiteral("/claude-done-en")); }, 20000));
    // The child's end reaches the event loop.
    EXPECT_TRUE(QTest::qWaitFor([] { return itemFiles() == kOwnFiles; }, 20000))
        << itemFiles().join(u' ').toStdString();
    // No error is shown when the run ends after the state is gone.
    EXPECT_TRUE(session.errors.isEmpty());
}

// Quitting ends a translation half done: nothing of it stays, and a new start shows none.
TEST_F(TranslateWithClaudeCode, AQuitInTheMiddleLeavesNoHalfTranslation) {
    TestHome::writeFile(QStringLiteral("hold-en"), {});
    Session session;
    session.state->translate(claudeItem(session), kLines, QStringLiteral("en"));
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return QFile::exists(TestHome::path() + QStringLiteral("/claude-half-en")); }, 20000));
    ASSERT_NE(itemFiles(), kOwnFiles) << "the run's input and half its translation";

    // The run's input and draft are already gone when the call returns, with no wait.
    ClaudeCode::endRunsForQuit();
    EXPECT_EQ(itemFiles(), kOwnFiles);
    // The script was ended while held, so it never reached its last step.
    EXPECT_FALSE(QFile::exists(TestHome::path() + QStringLiteral("/claude-done-en")));
    session.state = std::make_unique<AppState>();
    // A fresh state finds no English translation.
    EXPECT_FALSE(TranscriptLines::translation(claudeItem(session).dir, QStringLiteral("en")));
}

// A kill of the application leaves the run's input and its half translation under temporary
// names, which no page shows and the next start removes.
TEST_F(TranslateWithClaudeCode, AKilledRunsFilesGoAtTheNextStart) {
    TestHome::writeFile(QStringLiteral("hold-en"), {});
    Session session;
    session.state->translate(claudeItem(session), kLines, QStringLiteral("en"));
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return QFile::exists(TestHome::path() + QStringLiteral("/claude-half-en")); }, 20000));
    const auto halfDone = itemFiles();
    // What a kill leaves: the files of a run that nothing ends any more.
    for (const auto& name : halfDone) {
        if (!kOwnFiles.contains(name))
            TestHome::makeOld(claudeItemFile(name));
    }
    session.state = std::make_unique<AppState>();
    // Before tidying, the temporary files already do not count as a translation.
    EXPECT_FALSE(TranscriptLines::translation(claudeItem(session).dir, QStringLiteral("en")));
    // The tidy runs in the background and returns a future, which is waited on here.
    session.state->tidyLeftovers().waitForFinished();
    EXPECT_EQ(itemFiles(), kOwnFiles) << halfDone.join(u' ').toStdString();
    // Ends the child from the first state, which is still waiting on ~/hold-en.
    ClaudeCode::endRunsForQuit();
}

} // namespace
