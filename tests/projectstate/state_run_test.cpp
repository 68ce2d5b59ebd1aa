#include <gtest/gtest.h>

#include <memory>

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include "appstate/app_state.h"
#include "library/paths.h"
#include "processing/pipeline_runner.h"
#include "projectstate/state_store.h"
#include "state_fixture.h"
#include "support/library_fixture.h"
#include "support/stand_in_programs.h"
#include "support/test_home.h"

using namespace LibraryFixture;
using namespace StateFixture;
using namespace StandInPrograms;

namespace {

const QString dom = QStringLiteral("dom");

QString tmpFile() {
    return *StateStore::proposalTmpURL(dom);
}
QString logFile() {
    return *StateStore::logURL(dom);
}

// Writes a done item of dom with a title and an optional own AI mode; the tests below show that an
// item with local mode is left out of the run.
void writeTitledItem(
    const QString& id, const QString& title, const std::optional<AIMode>& ownMode = std::nullopt) {
    writeItem(id, dom, std::nullopt, at(12), [&](SessionMeta& meta) {
        meta.title = title;
        meta.aiMode = ownMode;
    });
    writeStatus(id, "done");
}

class StateRun : public ::testing::Test {
protected:
    void SetUp() override {
        writeLibraryConfig();
        writeTitledItem(QStringLiteral("a"), QStringLiteral("Oferta"));
        writeTitledItem(QStringLiteral("b"), QStringLiteral("Lokalnie"), AIMode::local);
        writeTitledItem(QStringLiteral("c"), QStringLiteral("Telefon"));
        installClaudeRunning(writesProposal);
    }

    static void writeLibraryConfig() {
        auto project = LibraryFixture::project(dom, QStringLiteral("Dom"));
        project.description = QStringLiteral("Remont łazienki");
        auto config = configWith({project});
        config.aiBackend = QStringLiteral("claude");
        writeConfig(config);
    }

    // A fresh AppState reads what was written before it, so start follows any setup a test needs;
    // another resource folder gives the run another template.
    void start(const QString& resources = resourceFolder()) {
        state = std::make_unique<AppState>();
        state->resources().setPath(resources);
    }

    // Hands the queue to the run and waits until it has ended.
    void runQueue(const QStringList& ids) {
        StateStore::save(ids, *StateStore::queueURL(dom));
        state->runQueuedIfIdle(dom);
        waitForEnd();
    }

    void waitForEnd() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return state->projectStates.running.isEmpty(); }, 20000));
    }

    std::unique_ptr<AppState> state;
};

// The queue holds a and gone. gone has no item and adds nothing to the prompt, yet basedOn keeps
// both ids. running holds dom right after the call, so the run works in the background. On success
// the queue count drops to 0, and the state stays unchanged until acceptProposal.
TEST_F(StateRun, QueuedItemsBecomeAProposalThatAcceptingMakesTheState) {
    // A failed exit does not matter when the proposal file is there.
    answerProposal(R"({"changes":[{"type":"decision","text":"Płytki wybrane"}],
               "state":{"summary":"Łazienka w toku","commitments":[]}})",
        3);
    start();
    StateStore::save(QStringList{"a", "gone"}, *StateStore::queueURL(dom));
    state->runQueuedIfIdle(dom);
    EXPECT_TRUE(state->projectStates.running.contains(dom));
    waitForEnd();

    ASSERT_TRUE(state->projectStates.proposals.contains(dom));
    const auto proposal = state->projectStates.proposals.value(dom);
    EXPECT_EQ(proposal.basedOn, (QStringList{"a", "gone"})) << "every id the run was given";
    EXPECT_EQ(proposal.state.summary, QStringLiteral("Łazienka w toku"));
    EXPECT_EQ(StateStore::loadProposal(dom), proposal);
    EXPECT_FALSE(QFileInfo::exists(tmpFile()));
    EXPECT_TRUE(QFileInfo::exists(logFile()));
    EXPECT_TRUE(state->projectStates.errors.isEmpty());
    EXPECT_EQ(state->projectStates.queueCounts.value(dom), 0);
    EXPECT_FALSE(state->projectStates.states.contains(dom)) << "the state waits for the user";

    // Reads the two folders, writes only its own proposal file, asks nothing.
    const auto sessions = Paths::sessions();
    const auto stateFolder = StateStore::folder();
    EXPECT_EQ(claudeArguments(),
        (QStringList{"-p", "--allowedTools", "Read(/" + sessions + "/**)",
            "Read(/" + stateFolder + "/**)", "Edit(/" + tmpFile() + ")", "--add-dir", sessions,
            "--add-dir", stateFolder, "--permission-mode", "dontAsk"}));
    EXPECT_EQ(claudeRecord(QStringLiteral("pwd")).trimmed(), stateFolder);
    const auto prompt = claudeRecord(QStringLiteral("prompt"));
    EXPECT_TRUE(prompt.contains(tmpFile()));
    EXPECT_FALSE(prompt.contains(QStringLiteral("{{"))) << "every placeholder is filled";

    // Accepting writes the proposed state to disk and into states, then drops the proposal from
    // memory and deletes dom.proposal.json.
    state->acceptProposal(dom);
    EXPECT_EQ(StateStore::loadState(dom), proposal.state);
    EXPECT_EQ(state->projectStates.states.value(dom), proposal.state);
    EXPECT_FALSE(state->projectStates.proposals.contains(dom));
    EXPECT_FALSE(stateFileExists(QStringLiteral("dom.proposal.json")));
}

TEST_F(StateRun, PromptFillsThePlaceholdersInOrder) {
    TestHome::writeFile(QStringLiteral("resources/pipeline/prompt_state.md"),
        "N={{PROJECT_NAME}}|D={{PROJECT_DESC}}|S={{CURRENT_STATE}}|I={{ITEMS}}|O={{OUT_FILE}}|"
        "T={{TODAY}}");
    start(TestHome::path() + QStringLiteral("/resources"));
    // A placeholder inside a value is filled only by a later step.
    state->updateConfig([](AppConfig& config) {
        config.projects[0].name = QStringLiteral("Dom {{TODAY}}");
        config.projects[0].description = QStringLiteral("Opis {{PROJECT_NAME}}");
    });
    const auto today = QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate);
    const auto line = [](const QString& id, const QString& title) {
        return QStringLiteral("- %1 — [Tekst] 02.03 «%2» → %3")
            .arg(id, title, Paths::sessions() + u'/' + id);
    };

    // Without a state file, S holds the first-build note; with one, S names its path instead of
    // its content. A rebuild shows the rebuild note even though dom.json exists, and lists a and c
    // once each without any queue; b is still left out by its local mode.
    const struct {
        const char* name;
        bool rebuild;
        QByteArray stateFile; // empty: none
        QString current;
        QStringList lines;
    } cases[] = {
        {"first update", false, {}, QStringLiteral("(brak — to pierwsze budowanie)"),
            {line("a", "Oferta"), line("a", "Oferta"), line("c", "Telefon")}},
        {"broken state file", false, R"({"areas":[{"id":"x"}]})",
            "Plik: " + *StateStore::stateURL(dom),
            {line("a", "Oferta"), line("a", "Oferta"), line("c", "Telefon")}},
        {"rebuild", true, "{}", QStringLiteral("(budujemy od zera — pomiń poprzedni stan)"),
            {line("a", "Oferta"), line("c", "Telefon")}},
    };
    for (const auto& c : cases) {
        // Each case starts from no state file, so one case's file never reaches the next.
        QFile::remove(*StateStore::stateURL(dom));
        if (!c.stateFile.isEmpty())
            writeStateFile(QStringLiteral("dom.json"), c.stateFile);
        if (c.rebuild) {
            state->rebuildState(dom);
            waitForEnd();
        } else {
            // Twice, not loaded, handled locally: two lines, none, none.
            runQueue({"a", "a", "gone", "b", "c"});
        }
        EXPECT_EQ(claudeRecord(QStringLiteral("prompt")),
            "N=Dom " + today + "|D=Opis {{PROJECT_NAME}}|S=" + c.current
                + "|I=" + c.lines.join(u'\n') + "|O=" + tmpFile() + "|T=" + today)
            << c.name;
    }
}

// An empty model adds no --model, so the arguments still end with the permission flags. A model
// full of quotes and a semicolon must arrive as one argument after --model. The working folder is
// the state folder, so the absence of a pwned file there shows the value never ran as a shell
// command.
TEST_F(StateRun, ModelTravelsAsOneQuotedArgument) {
    answerProposal(R"({"state":{}})");
    start();
    const struct {
        QString model;
        QStringList tail;
    } cases[] = {
        {QString(), {"--permission-mode", "dontAsk"}},
        {QStringLiteral("opus\"; touch pwned; \""),
            {"dontAsk", "--model", "opus\"; touch pwned; \""}},
    };
    for (const auto& c : cases) {
        state->updateConfig([&](AppConfig& config) { config.claudeModel = c.model; });
        // Drops the proposal from the earlier iteration so each run begins with none pending.
        state->projectStates.proposals.clear();
        runQueue({"a"});
        EXPECT_EQ(claudeArguments().mid(claudeArguments().size() - c.tail.size()), c.tail);
    }
    EXPECT_FALSE(QFileInfo::exists(StateStore::folder() + QStringLiteral("/pwned")));
}

// Every way a run can fail shows its error and keeps the queue: the run's ids return behind
// those queued while it ran.
TEST_F(StateRun, EveryFailurePutsTheIdsBack) {
    const auto logError
        = QStringLiteral("Nie udało się zaktualizować stanu (log: %1).").arg(logFile());
    // temporaryAfter is set only where the run keeps what the CLI wrote: an answer without a state
    // key stays in the temporary file.
    const struct {
        const char* name;
        std::function<void(AppState&)> prepare;
        QString error; // empty: starts with the launch failure's text
        QByteArray temporaryAfter; // empty: no temporary file is left
    } cases[] = {
        {"no proposal written", [](AppState&) { answerProposal({}, 1); }, logError, {}},
        {"not a proposal", [](AppState&) { answerProposal(R"({"changes":[]})"); }, logError,
            R"({"changes":[]})"},
        {"stale proposal of an earlier run",
            [](AppState&) {
                // A temporary file from an earlier run is in place and this run writes nothing.
                // The run must fail rather than take the old file, and no temporary file remains
                // afterwards.
                answerProposal({});
                writeStateFile(QStringLiteral("dom.proposal.tmp.json"), R"({"state":{}})");
            },
            logError, {}},
        {"template missing", [](AppState& state) { state.resources().setPath(TestHome::path()); },
            QStringLiteral("Brak pipeline/prompt_state.md w paczce aplikacji."), {}},
        {"project gone",
            [](AppState& state) {
                state.updateConfig([](AppConfig& config) { config.projects.clear(); });
            },
            QStringLiteral("Tego tematu nie ma już na liście."), {}},
        {"past its time limit",
            [](AppState& state) {
                installClaudeRunning("sleep 600\n");
                state.updateConfig([](AppConfig& config) { config.claudeTimeLimit = 1; });
            },
            QStringLiteral("Claude Code nie skończył w ciągu 1 s i został zatrzymany; "
                           "przetwarzanie przerwane."),
            {}},
        {"launch fails",
            [](AppState&) {
                // Together more than the kernel takes for a new program's environment.
                for (int i = 0; i < 40; ++i)
                    qputenv(QByteArray("VESSAMOOR_BALLAST_") + QByteArray::number(i),
                        QByteArray(100 * 1024, 'x'));
            },
            {}, {}},
    };
    for (const auto& c : cases) {
        installClaudeRunning(writesProposal);
        QDir(StateStore::folder()).removeRecursively();
        writeLibraryConfig();
        answerProposal(R"({"state":{}})");
        start();
        c.prepare(*state);
        // The run takes a and c, and c is queued again while it runs. After a failure, the run's
        // ids go behind the ones queued meanwhile, with duplicates merged: c, then a and c, which
        // leaves c, a.
        StateStore::save(QStringList{"a", "c"}, *StateStore::queueURL(dom));
        state->runQueuedIfIdle(dom);
        state->queueStateUpdate(dom, QStringLiteral("c"));
        waitForEnd();
        // The ballast is cleared only after the run has ended, so the launch still sees it, and
        // before later cases launch.
        for (int i = 0; i < 40; ++i)
            qunsetenv(QByteArray("VESSAMOOR_BALLAST_") + QByteArray::number(i));

        const auto error = state->projectStates.errors.value(dom);
        if (c.error.isEmpty())
            EXPECT_TRUE(error.startsWith(QStringLiteral("Nie udało się uruchomić Claude: ")))
                << error.toStdString();
        else
            EXPECT_EQ(error, c.error) << c.name;
        const auto queue = StateStore::loadQueue(dom);
        // Only the failures that report the log error are checked for the c, a order; the others
        // are compared as sets of ids.
        if (c.error == logError)
            EXPECT_EQ(queue, (QStringList{"c", "a"})) << c.name;
        else
            EXPECT_EQ(QSet<QString>(queue.cbegin(), queue.cend()), (QSet<QString>{"a", "c"}))
                << c.name;
        EXPECT_EQ(state->projectStates.queueCounts.value(dom), queue.size()) << c.name;
        EXPECT_FALSE(state->projectStates.proposals.contains(dom)) << c.name;
        EXPECT_TRUE(state->projectStates.running.isEmpty()) << c.name;
        if (c.temporaryAfter.isEmpty())
            EXPECT_FALSE(QFileInfo::exists(tmpFile())) << c.name;
        else
            EXPECT_EQ(stateFile(QStringLiteral("dom.proposal.tmp.json")), c.temporaryAfter);
    }
}

// A folder at the proposal's path makes saving fail. The error names that path, a goes back to the
// queue, and the CLI's answer remains in the temporary file.
TEST_F(StateRun, AProposalThatCannotBeSavedFailsTheRun) {
    answerProposal(R"({"state":{"summary":"s"}})");
    start();
    QDir().mkpath(*StateStore::proposalURL(dom)); // a folder where the file belongs
    runQueue({"a"});
    EXPECT_FALSE(state->projectStates.proposals.contains(dom));
    EXPECT_TRUE(state->projectStates.errors.value(dom).contains(*StateStore::proposalURL(dom)));
    EXPECT_EQ(StateStore::loadQueue(dom), QStringList{"a"});
    EXPECT_EQ(stateFile(QStringLiteral("dom.proposal.tmp.json")), R"({"state":{"summary":"s"}})")
        << "the answer is kept";
}

// b is handled locally and gone has no item, so nothing qualifies: the CLI is never launched, no
// error is shown and the queue is emptied.
TEST_F(StateRun, NoQualifyingItemDrainsTheQueueInstead) {
    start();
    runQueue({"b", "gone"});
    EXPECT_TRUE(claudeArguments().isEmpty());
    EXPECT_TRUE(state->projectStates.errors.isEmpty());
    EXPECT_TRUE(StateStore::loadQueue(dom).isEmpty());
}

} // namespace
