/*
 * Drives AppState::process against a bash script installed as pipeline/process.sh. The script
 * records its path, argument count, folder and four TWF_ variables under ~/runs/<item>, counts its
 * starts, writes one line to each output stream, blocks while the item folder holds "hold", and
 * then writes the status. Each test writes its config and items first, calls start() so the new
 * state reads them, processes folders, and waits until runningIds() is empty before checking the
 * records, status files, metadata, queue and notifications. Every errorShown message of the
 * current state is collected in errors.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include "appstate/app_state.h"
#include "library/paths.h"
#include "library/speakers.h"
#include "processing/pipeline_runner.h"
#include "stand_in_pipeline.h"
#include "support/library_fixture.h"
#include "support/test_home.h"

using namespace LibraryFixture;

namespace {

// Fixed UTC start time passed to writeItem whenever a test also needs the later arguments, such as
// the metadata editor.
const QDateTime kStart(QDate(2024, 3, 2), QTime(9, 5), Qt::UTC);

// Stands in for the processing script: records how it was started, writes to both output
// streams, waits while the item folder holds "hold", then writes the status named by
// "final-status" (else "done").
const QByteArray standInScript = R"sh(#!/bin/bash
rec="$HOME/runs/$(basename "$1")"
mkdir -p "$rec"
printf '%s' "$0" >"$rec/script"
printf '%s' "$#" >"$rec/argc"
printf '%s' "$1" >"$rec/dir"
for v in TWF_UI_LANG TWF_AI_BACKEND TWF_AI_MODE TWF_STEP; do printf '%s' "${!v-unset}" >"$rec/$v"; done
echo $(( $(cat "$rec/count" 2>/dev/null || echo 0) + 1 )) >"$rec/count"
echo "to stdout"
echo "to stderr" >&2
while [ -e "$1/hold" ]; do sleep 0.02; done
if [ -f "$1/final-status" ]; then cp "$1/final-status" "$1/status"; else printf done >"$1/status"; fi
)sh";

// Library shared by every test: project "on" inherits the AI mode and owns group "g-1" named
// "Etap", and project "off" has AI switched off.
class ProcessingRunner : public StandInPipelineTest {
protected:
    void SetUp() override {
        StandInPipelineTest::SetUp();
        // The script must be in place before start() points the state at ~/app.
        installScript(standInScript);
        auto config = configWith({project(QStringLiteral("on"), QStringLiteral("Włączony"),
                                      {group(QStringLiteral("g-1"), QStringLiteral("Etap"))}),
            project(QStringLiteral("off"), QStringLiteral("Wyłączony"))});
        // Index 1 is "off" because configWith keeps the order of the list it is given.
        config.projects[1].aiMode = AIMode::off;
        writeConfig(config);
    }

    // The connection is made after the base start() because the state exists only from then on,
    // and messages emitted before it would be missed.
    void start() {
        StandInPipelineTest::start();
        QObject::connect(state.get(), &AppState::errorShown,
            [this](const QString& message) { errors.append(message); });
    }

    // Same folder that hold() and status() reach through the home-relative path
    // Vessamoor/sessions; the script receives this path as $1 and the test compares its record
    // with it.
    static QString itemDir(const QString& id) { return Paths::sessions() + u'/' + id; }
    static ItemFolder folder(const QString& id) { return {id, itemDir(id)}; }

    // Reads a file the script wrote under ~/runs/<id>; trimming drops the newline that echo leaves
    // in "count", while printf writes the other files without one.
    static QString recorded(const QString& id, const QString& what) {
        return QString::fromUtf8(TestHome::readFile(QStringLiteral("runs/%1/%2").arg(id, what)))
            .trimmed();
    }

    // The script creates ~/runs/<basename of its folder> as its first step, so the folder exists
    // once any run of that item has started.
    static bool ran(const QString& id) {
        return QFileInfo::exists(TestHome::path() + QStringLiteral("/runs/") + id);
    }

    static QByteArray status(const QString& id) {
        return TestHome::readFile(QStringLiteral("Vessamoor/sessions/%1/status").arg(id));
    }

    // Must be written before process() is called, or the script may reach its status step before
    // the hold exists; the script polls for the file every 0.02 s.
    static void hold(const QString& id) {
        TestHome::writeFile(QStringLiteral("Vessamoor/sessions/%1/hold").arg(id), {});
    }

    // Once the file is gone the script writes its status and exits.
    static void release(const QString& id) { QFile::remove(itemDir(id) + QStringLiteral("/hold")); }

    // Returns false after 15 s so callers can ASSERT on it instead of hanging.
    bool waitUntilIdle() {
        return QTest::qWaitFor(
            [&] { return state->pipelineRunner().runningIds().isEmpty(); }, 15000);
    }

    QStringList errors;
};

// One item per case, all processed before a single wait. Traced: "off-analyse-text" is a text item
// in "off" with analysis asked, so nothing runs and its status is "done"; "claude-wait-text" is a
// text item in "on" without analysis, so nothing runs and its status is "ready".
TEST_F(ProcessingRunner, RouteTable) {
    const struct {
        const char* id;
        const char* project;
        const char* kind;
        bool transcript;
        bool analyze;
        const char* step; // the run's TWF_STEP; nullptr: no run
        const char* mode; // its TWF_AI_MODE
        const char* status; // the status written without a run
    } cases[] = {
        {"claude-analyse-text", "on", "text", false, true, "all", "claude", nullptr},
        {"off-analyse-note", "off", "note", false, true, "all", "off", nullptr},
        {"off-analyse-text", "off", "text", false, true, nullptr, nullptr, "done"},
        {"claude-wait-note", "on", "note", false, false, "transcribe", "claude", nullptr},
        {"claude-wait-text", "on", "text", false, false, nullptr, nullptr, "ready"},
        {"off-wait-import", "off", "import", false, false, "transcribe", "off", nullptr},
        {"off-wait-text", "off", "text", false, false, nullptr, nullptr, "done"},
        {"claude-transcribed-note", "on", "note", true, false, nullptr, nullptr, "ready"},
        {"off-transcribed-note", "off", "note", true, false, nullptr, nullptr, "done"},
        {"claude-analyse-transcribed", "on", "note", true, true, "all", "claude", nullptr},
        // Inbox material is analysed whenever its AI is on, whatever the caller asked.
        {"inbox-forced", "_inbox", "text", false, false, "all", "claude", nullptr},
    };
    // Items are written before start() so that the state reads all of them at once.
    for (const auto& c : cases) {
        const auto id = QString::fromLatin1(c.id);
        writeItem(id, QString::fromLatin1(c.project), std::nullopt, kStart,
            [&](SessionMeta& meta) { meta.kind = QString::fromLatin1(c.kind); });
        // A one-cue transcript makes the item count as already transcribed, so a call without
        // analysis has nothing to run.
        if (c.transcript)
            TestHome::writeFile(QStringLiteral("Vessamoor/sessions/%1/transcript.srt").arg(id),
                "1\n00:00:00,000 --> 00:00:01,000\nTak\n");
    }
    start();
    // Calls are made back to back, so several children may run at the same time.
    for (const auto& c : cases)
        state->process(folder(QString::fromLatin1(c.id)), c.analyze);
    ASSERT_TRUE(waitUntilIdle());

    // Absolute path, because the record holds the script path as bash received it in $0.
    const auto script = QFileInfo(TestHome::path() + QStringLiteral("/app/pipeline/process.sh"))
                            .absoluteFilePath();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const auto id = QString::fromLatin1(c.id);
        // Cases without a step must leave no ~/runs folder, and the status file must hold the word
        // the runner wrote itself.
        if (!c.step) {
            EXPECT_FALSE(ran(id));
            EXPECT_EQ(status(id), c.status);
            continue;
        }
        ASSERT_TRUE(ran(id));
        EXPECT_EQ(recorded(id, QStringLiteral("script")), script);
        EXPECT_EQ(recorded(id, QStringLiteral("argc")), u"1") << "bash gets the script and folder";
        EXPECT_EQ(recorded(id, QStringLiteral("dir")), itemDir(id));
        EXPECT_EQ(recorded(id, QStringLiteral("TWF_STEP")), QString::fromLatin1(c.step));
        EXPECT_EQ(recorded(id, QStringLiteral("TWF_AI_MODE")), QString::fromLatin1(c.mode));
        EXPECT_EQ(recorded(id, QStringLiteral("TWF_UI_LANG")), u"pl");
        EXPECT_EQ(recorded(id, QStringLiteral("TWF_AI_BACKEND")), u"auto");
        EXPECT_EQ(status(id), "done") << "the script's own word stays";
        // Only cases with step "all" and mode "claude" get a context: "off-analyse-note" runs
        // "all" with mode "off" and gets none.
        EXPECT_EQ(QFileInfo::exists(itemDir(id) + QStringLiteral("/context.md")),
            qstrcmp(c.step, "all") == 0 && qstrcmp(c.mode, "claude") == 0)
            << "the context is written for analyses by Claude only";
    }
    // None of the eleven routes may surface an error.
    EXPECT_TRUE(errors.isEmpty());
}

// A folder copied in a file manager holds the original's record: processing the copy runs on the
// copy alone, its row shows the run, and its context counts the original as other material.
TEST_F(ProcessingRunner, ACopiedFolderIsProcessedAsItself) {
    // The copy gets the original's session.json byte for byte, so both folders start out with the
    // same record.
    const auto original = writeItem(QStringLiteral("kampania"), QStringLiteral("on"), std::nullopt,
        kStart, [](SessionMeta& meta) { meta.title = QStringLiteral("Kampania"); });
    const auto copyId = QStringLiteral("kampania (kopia)");
    // The copy's folder name carries a space and parentheses, which the script must receive intact
    // as its single argument.
    QDir().mkpath(itemDir(copyId));
    ASSERT_TRUE(QFile::copy(original + QStringLiteral("/session.json"),
        itemDir(copyId) + QStringLiteral("/session.json")));
    // Renamed since in another program, so the context tells which is which.
    auto copied = *SessionMeta::load(itemDir(copyId));
    copied.title = QStringLiteral("Kopia kampanii");
    ASSERT_TRUE(copied.save(itemDir(copyId)));
    start();

    // Holding the copy keeps its run in progress, so its status and context can be read mid-run.
    hold(copyId);
    state->process(state->item(copyId)->folder(), true);
    // Reloaded so that item() reflects the folders as they now stand on disk.
    state->reloadSessions();
    EXPECT_EQ(state->item(copyId)->status, SessionStatus::transcribing);
    EXPECT_EQ(state->item(QStringLiteral("kampania"))->status, SessionStatus::notProcessed);
    // Written before the child was started, so it can be read while the run is still held.
    const auto context = QString::fromUtf8(
        TestHome::readFile(QStringLiteral("Vessamoor/sessions/%1/context.md").arg(copyId)));
    EXPECT_TRUE(context.contains(QStringLiteral("Kampania"))) << context.toStdString();
    EXPECT_FALSE(context.contains(QStringLiteral("Kopia kampanii"))) << "not itself";

    // Releasing lets the script write "done" and exit.
    release(copyId);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(recorded(copyId, QStringLiteral("dir")), itemDir(copyId));
    EXPECT_EQ(status(copyId), "done");
    // The original must gain neither a run record nor any of the files written for the copy.
    EXPECT_FALSE(ran(QStringLiteral("kampania")));
    for (const auto* file : {"status", "context.md"})
        EXPECT_FALSE(QFileInfo::exists(original + u'/' + QLatin1String(file))) << file;
    // The second reload reads the finished status from disk; the original still shows as not
    // processed.
    state->reloadSessions();
    EXPECT_EQ(state->item(copyId)->status, SessionStatus::done);
    EXPECT_EQ(state->item(QStringLiteral("kampania"))->status, SessionStatus::notProcessed);
}

// The config's own language, backend and global mode replace the fixture's before any state reads
// it.
TEST_F(ProcessingRunner, ModesAndSettingsReachTheScript) {
    auto config = configWith({project(QStringLiteral("on"), QStringLiteral("Włączony"))});
    config.aiBackend = QStringLiteral("cloud");
    config.uiLanguage = QStringLiteral("en");
    // Global AI off; "own-claude" must still run with mode "claude" because its own mode wins.
    config.aiMode = AIMode::off;
    writeConfig(config);
    // Own modes win over the inherited one; "local" counts as off and never forces.
    writeItem(QStringLiteral("own-claude"), QStringLiteral("on"), std::nullopt, kStart,
        [](SessionMeta& meta) { meta.aiMode = AIMode::claude; });
    // An inbox note whose own mode is local: it runs only "transcribe" with TWF_AI_MODE "off",
    // even though inbox items are otherwise forced to analysis.
    writeItem(QStringLiteral("inbox-local"), kInboxId, std::nullopt, kStart, [](SessionMeta& meta) {
        meta.kind = QStringLiteral("note");
        meta.aiMode = AIMode::local;
    });
    start();
    state->process(folder(QStringLiteral("own-claude")), true);
    state->process(folder(QStringLiteral("inbox-local")), false);
    ASSERT_TRUE(waitUntilIdle());

    EXPECT_EQ(recorded(QStringLiteral("own-claude"), QStringLiteral("TWF_AI_MODE")), u"claude");
    EXPECT_EQ(recorded(QStringLiteral("own-claude"), QStringLiteral("TWF_UI_LANG")), u"en");
    EXPECT_EQ(recorded(QStringLiteral("own-claude"), QStringLiteral("TWF_AI_BACKEND")), u"cloud");
    EXPECT_EQ(recorded(QStringLiteral("inbox-local"), QStringLiteral("TWF_AI_MODE")), u"off");
    EXPECT_EQ(recorded(QStringLiteral("inbox-local"), QStringLiteral("TWF_STEP")), u"transcribe");
}

// A session.json holding only "{" cannot be parsed.
TEST_F(ProcessingRunner, UnreadableMetadataIsDoneWithoutARun) {
    TestHome::writeFile(QStringLiteral("Vessamoor/sessions/broken/session.json"), "{");
    start();
    // No wait follows: the decision and the status write happen inside the process() call itself.
    state->process(folder(QStringLiteral("broken")), true);
    EXPECT_FALSE(ran(QStringLiteral("broken")));
    EXPECT_EQ(status(QStringLiteral("broken")), "done");
    // No child is registered for a folder that never ran.
    EXPECT_TRUE(state->pipelineRunner().runningIds().isEmpty());
}

// Both items are held, so both children stay alive until they are released.
TEST_F(ProcessingRunner, ASecondCallForARunningFolderStartsNothingAndTimerLivesWhileChildrenRun) {
    for (const auto* id : {"a", "b"}) {
        writeItem(QString::fromLatin1(id), QStringLiteral("on"));
        hold(QString::fromLatin1(id));
    }
    start();
    // No timer exists before the first child.
    EXPECT_EQ(state->pipelineRunner().refreshTimer(), nullptr);
    state->process(folder(QStringLiteral("a")), true);
    ASSERT_TRUE(state->pipelineRunner().isRunning(QStringLiteral("a")));
    // The first child creates the refresh timer, which runs at a 1500 ms interval.
    ASSERT_NE(state->pipelineRunner().refreshTimer(), nullptr);
    EXPECT_TRUE(state->pipelineRunner().refreshTimer()->isActive());
    EXPECT_EQ(state->pipelineRunner().refreshTimer()->interval(), 1500);
    const auto* timer = state->pipelineRunner().refreshTimer();

    state->process(folder(QStringLiteral("b")), true);
    // Waits until the script for "a" has started, so that the repeated call finds a live child.
    ASSERT_TRUE(QTest::qWaitFor([] { return ran(QStringLiteral("a")); }, 10000));
    // The repeated call for "a", this time without analysis, must be ignored: "count" stays at 1
    // at the end.
    state->process(folder(QStringLiteral("a")), false);
    EXPECT_EQ(state->pipelineRunner().runningIds().size(), 2);
    EXPECT_EQ(state->pipelineRunner().refreshTimer(), timer) << "one timer for all children";
    ASSERT_TRUE(state->item(QStringLiteral("a")));
    // While its child runs, "a" shows as transcribing.
    EXPECT_EQ(state->item(QStringLiteral("a"))->status, SessionStatus::transcribing);

    release(QStringLiteral("a"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !state->pipelineRunner().isRunning(QStringLiteral("a")); }, 10000));
    // The timer outlives "a" because "b" still runs.
    EXPECT_EQ(state->pipelineRunner().refreshTimer(), timer) << "b still runs";
    release(QStringLiteral("b"));
    ASSERT_TRUE(waitUntilIdle());
    // The timer is removed once the last child ends.
    EXPECT_EQ(state->pipelineRunner().refreshTimer(), nullptr);
    EXPECT_EQ(recorded(QStringLiteral("a"), QStringLiteral("count")), u"1");
    EXPECT_EQ(state->item(QStringLiteral("a"))->status, SessionStatus::done);
}

TEST_F(ProcessingRunner, LogHoldsBothStreamsOfTheLatestRunOnly) {
    writeItem(QStringLiteral("logged"), QStringLiteral("on"));
    // A log left from an earlier run must be replaced, not appended to.
    TestHome::writeFile(QStringLiteral("Vessamoor/sessions/logged/process.log"), "old run\n");
    start();
    state->process(folder(QStringLiteral("logged")), true);
    ASSERT_TRUE(waitUntilIdle());
    // The script writes to stdout before stderr, and the log keeps both lines in that order.
    EXPECT_EQ(TestHome::readFile(QStringLiteral("Vessamoor/sessions/logged/process.log")),
        "to stdout\nto stderr\n");
}

TEST_F(ProcessingRunner, StartedAnalysisRecordsTheNoteItTook) {
    // Edited note with pending changes; once the run starts, the note is copied to analyzedNote
    // and pendingChanges is dropped.
    writeItem(
        QStringLiteral("noted"), QStringLiteral("on"), std::nullopt, kStart, [](SessionMeta& meta) {
            meta.userNote = QStringLiteral("Dopisek");
            meta.pendingChanges = true;
        });
    start();
    state->process(folder(QStringLiteral("noted")), true);
    ASSERT_TRUE(waitUntilIdle());
    const auto meta = SessionMeta::load(itemDir(QStringLiteral("noted")));
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->analyzedNote, QStringLiteral("Dopisek"));
    EXPECT_EQ(meta->pendingChanges, std::nullopt);
}

TEST_F(ProcessingRunner, LaunchFailureIsShownAndKeepsTheItemAsItWas) {
    writeItem(QStringLiteral("refused"), QStringLiteral("on"), std::nullopt, kStart,
        [](SessionMeta& meta) {
            meta.userNote = QStringLiteral("Dopisek");
            meta.pendingChanges = true;
        });
    // Preset status "ready", which a failed launch must leave as it was.
    writeStatus(QStringLiteral("refused"), "ready");
    start();
    // One environment string beyond what the kernel takes makes the start itself fail.
    qputenv("VESSAMOOR_TEST_OVERSIZED", QByteArray(200 * 1024, 'x'));
    state->process(folder(QStringLiteral("refused")), true);
    // Unset right after process() returns, so the failing start must already have been attempted
    // with the oversized variable, and later starts in this process are not affected.
    qunsetenv("VESSAMOOR_TEST_OVERSIZED");

    // The start is not waited for: the failure arrives from the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty(); }, 10000));
    // Exactly one message is shown for the failed start.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(u"Nie udało się uruchomić przetwarzania: "))
        << errors.first().toStdString();
    // The fixed prefix is 39 characters, so more than 40 means at least two characters of the
    // system's reason follow it.
    EXPECT_GT(errors.first().size(), 40) << "the system's reason follows";
    EXPECT_TRUE(state->pipelineRunner().runningIds().isEmpty());
    EXPECT_EQ(state->pipelineRunner().refreshTimer(), nullptr);
    EXPECT_EQ(status(QStringLiteral("refused")), "ready");
    const auto meta = SessionMeta::load(itemDir(QStringLiteral("refused")));
    // The metadata keeps the item's note unanalysed.
    EXPECT_EQ(meta->pendingChanges, true) << "a new analysis is still offered";
    EXPECT_EQ(meta->analyzedNote, std::nullopt);
}

// The resource path is moved after start() to a folder without pipeline/process.sh.
TEST_F(ProcessingRunner, MissingScriptIsShownAndNothingChanges) {
    writeItem(QStringLiteral("orphan"), QStringLiteral("on"));
    start();
    state->resources().setPath(TestHome::path() + QStringLiteral("/elsewhere"));
    state->process(folder(QStringLiteral("orphan")), true);
    // The error is shown synchronously inside process(), with no wait.
    EXPECT_EQ(errors, QStringList{QStringLiteral("Brak pipeline/process.sh w paczce aplikacji.")});
    // Neither a status nor a log is written for a script that was never found.
    EXPECT_FALSE(QFileInfo::exists(itemDir(QStringLiteral("orphan")) + QStringLiteral("/status")));
    EXPECT_FALSE(
        QFileInfo::exists(itemDir(QStringLiteral("orphan")) + QStringLiteral("/process.log")));
}

// Four items of group "g-1" in project "on", each with a two-entry result, so a notice would count
// two tasks.
TEST_F(ProcessingRunner, FinishedProjectItemIsQueuedAndAnnouncedUnlessOnScreen) {
    for (const auto* id : {"shown", "hidden", "failed", "transcribed"}) {
        writeItem(QString::fromLatin1(id), QStringLiteral("on"), QStringLiteral("g-1"), kStart,
            [&](SessionMeta& meta) {
                meta.title = QStringLiteral("Spotkanie \"A\"");
                if (qstrcmp(id, "transcribed") == 0)
                    meta.kind = QStringLiteral("note");
            });
        writeResult(QString::fromLatin1(id), {QStringLiteral("1"), QStringLiteral("2")});
    }
    // The script copies this file to "status", so "failed" ends with "error".
    TestHome::writeFile(QStringLiteral("Vessamoor/sessions/failed/final-status"), "error");
    start();
    // Keeps "shown" on screen, and a finished item on screen is not announced.
    state->setNav(Nav::item(QStringLiteral("shown")));
    state->process(folder(QStringLiteral("shown")), true);
    state->process(folder(QStringLiteral("hidden")), true);
    state->process(folder(QStringLiteral("failed")), true);
    // A run that only transcribes is queued but announces nothing.
    state->process(folder(QStringLiteral("transcribed")), false);
    ASSERT_TRUE(waitUntilIdle());

    ASSERT_TRUE(notifications.waitFor(1));
    // After the first notice arrives, a further 300 ms catches any second notice that should not
    // have been sent.
    QTest::qWait(300);
    ASSERT_EQ(notifications.received.size(), 1);
    const auto& sent = notifications.received.first();
    EXPECT_EQ(sent.appName, u"Vessamoor");
    EXPECT_EQ(sent.summary, u"Spotkanie \"A\"") << "quotes arrive as they are";
    // Project name, group name and the task count of two from writeResult.
    EXPECT_EQ(sent.body, u"Gotowe: Włączony / Etap · zadania: 2");

    // The queue file is named after project "on".
    const auto queue = TestHome::readFile(QStringLiteral("Vessamoor/state/on.queue.json"));
    EXPECT_TRUE(queue.contains("\"shown\""));
    EXPECT_TRUE(queue.contains("\"hidden\""));
    EXPECT_TRUE(queue.contains("\"transcribed\""));
    EXPECT_FALSE(queue.contains("\"failed\"")) << "only finished items are queued";
}

// Inbox item whose result suggests project "on" with confidence 0.9.
TEST_F(ProcessingRunner, FinishedInboxItemGoesToTriageNotToTheReadyNotice) {
    writeItem(QStringLiteral("inbox"), kInboxId, std::nullopt, kStart,
        [](SessionMeta& meta) { meta.title = QStringLiteral("Z poczty"); });
    TestHome::writeFile(QStringLiteral("Vessamoor/sessions/inbox/result.json"),
        R"({"suggestedProjectId": "on", "suggestionConfidence": 0.9})");
    start();
    state->process(folder(QStringLiteral("inbox")), true);
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_TRUE(notifications.waitFor(1));
    // The notice names the project the item was assigned to, and the item's metadata moves to
    // "on".
    EXPECT_EQ(notifications.received.first().body, u"Przypisano do: Włączony");
    EXPECT_EQ(SessionMeta::load(itemDir(QStringLiteral("inbox")))->projectId, u"on");
}

TEST_F(ProcessingRunner, RecognisedSpeakerNamesFillOnlyUnnamedSpeakers) {
    // Names for "me", "them" and "x"; the name for "x" is empty.
    const QByteArray result = R"({"speakerNames": {"me": "Jan", "them": "Anna", "x": ""}})";
    for (const auto* id : {"named", "unattributed"}) {
        writeItem(QString::fromLatin1(id), QStringLiteral("on"));
        TestHome::writeFile(QStringLiteral("Vessamoor/sessions/%1/result.json").arg(id), result);
    }
    // "named" already names "me" and leaves "them" empty; "unattributed" has no speakers file at
    // all.
    TestHome::writeFile(QStringLiteral("Vessamoor/sessions/named/speakers.json"),
        R"({"segments":["me","them"],"names":{"me":"Kierownik","them":""}})");
    start();
    state->process(folder(QStringLiteral("named")), true);
    state->process(folder(QStringLiteral("unattributed")), true);
    ASSERT_TRUE(waitUntilIdle());

    const auto speakers = Speakers::load(itemDir(QStringLiteral("named")));
    ASSERT_TRUE(speakers);
    EXPECT_EQ(speakers->segments, (QStringList{"me", "them"}));
    // "me" keeps its own name, the empty "them" takes "Anna", and "x", which has an empty name and
    // no segment in the file, is not added.
    EXPECT_EQ(speakers->names, (QMap<QString, QString>{{"me", "Kierownik"}, {"them", "Anna"}}));
    // Without an existing speakers file, recognised names create none.
    EXPECT_FALSE(QFileInfo::exists(itemDir(QStringLiteral("unattributed")) + "/speakers.json"));
}

TEST_F(ProcessingRunner, ChildOutlivesTheStateWithoutHarm) {
    writeItem(QStringLiteral("left"), QStringLiteral("on"));
    hold(QStringLiteral("left"));
    start();
    state->process(folder(QStringLiteral("left")), true);
    // The child must be running before the state is destroyed.
    ASSERT_TRUE(QTest::qWaitFor([] { return ran(QStringLiteral("left")); }, 10000));
    // Destroying the state leaves the child running; the script still finishes on release.
    state.reset();
    release(QStringLiteral("left"));
    EXPECT_TRUE(QTest::qWaitFor([] { return status(QStringLiteral("left")) == "done"; }, 10000));
    QTest::qWait(100); // the finished child is handled with no state left
}

} // namespace
