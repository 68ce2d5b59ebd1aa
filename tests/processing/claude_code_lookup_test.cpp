#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "ai_feature_fixture.h"
#include "appstate/app_state.h"
#include "library/paths.h"
#include "pipeline_fixture.h"
#include "processing/claude_code.h"
#include "support/interface_language.h"
#include "support/library_fixture.h"
#include "support/notification_server.h"
#include "support/test_home.h"

using namespace AIFeatureFixture;
using namespace PipelineFixture;
using LibraryFixture::writeItem;

namespace {

QString home(const QString& relative) {
    return TestHome::path() + u'/' + relative;
}

// Only the places inside the test's home: PATH keeps the system's programs and a folder of the
// home, and the npm and nvm settings of whoever runs the tests go.
class ClaudeCodeLookup : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv(
            "PATH", (home(QStringLiteral("path-bin")) + QStringLiteral(":/usr/bin:/bin")).toUtf8());
        for (const auto* name : {"NPM_CONFIG_PREFIX", "npm_config_prefix", "NVM_DIR"})
            qunsetenv(name);
        if (const auto found = ClaudeCode::executable())
            GTEST_SKIP() << found->toStdString() << " is installed on this machine";
    }

    static QString place(const QString& relative) {
        return TestHome::writeExecutable(relative, "#!/bin/sh\n");
    }
};

// From the last place looked at to the first: each one found wins over all found before it.
TEST_F(ClaudeCodeLookup, EachPlaceIsLookedAtInItsTurn) {
    EXPECT_EQ(ClaudeCode::executable(), std::nullopt);

    place(QStringLiteral(".nvm/versions/node/v9.11.2/bin/claude"));
    EXPECT_EQ(
        ClaudeCode::executable(), home(QStringLiteral(".nvm/versions/node/v9.11.2/bin/claude")));
    // The newest version, not the last name in order.
    const auto newest = place(QStringLiteral(".nvm/versions/node/v20.11.1/bin/claude"));
    place(QStringLiteral(".nvm/versions/node/v18.20.4/bin/claude"));
    EXPECT_EQ(ClaudeCode::executable(), newest);
    qputenv("NVM_DIR", home(QStringLiteral("nvm")).toUtf8());
    const auto nvmDir = place(QStringLiteral("nvm/versions/node/v16.0.0/bin/claude"));
    EXPECT_EQ(ClaudeCode::executable(), nvmDir) << "NVM_DIR names nvm's folder";

    const auto npmGlobal = place(QStringLiteral(".npm-global/bin/claude"));
    EXPECT_EQ(ClaudeCode::executable(), npmGlobal);
    TestHome::writeFile(QStringLiteral(".npmrc"),
        "; npm's own settings\nregistry=https://registry.npmjs.org/\nprefix = ~/npm-rc\n");
    const auto npmrc = place(QStringLiteral("npm-rc/bin/claude"));
    EXPECT_EQ(ClaudeCode::executable(), npmrc);
    qputenv("NPM_CONFIG_PREFIX", home(QStringLiteral("npm-env")).toUtf8());
    const auto npmEnvironment = place(QStringLiteral("npm-env/bin/claude"));
    EXPECT_EQ(ClaudeCode::executable(), npmEnvironment);

    const auto claudeLocal = place(QStringLiteral(".claude/local/claude"));
    EXPECT_EQ(ClaudeCode::executable(), claudeLocal);
    const auto localBin = place(QStringLiteral(".local/bin/claude"));
    EXPECT_EQ(ClaudeCode::executable(), localBin);

    // Not executable: not there.
    const auto onPath = TestHome::writeFile(QStringLiteral("path-bin/claude"), "#!/bin/sh\n");
    EXPECT_EQ(ClaudeCode::executable(), localBin);
    QFile::setPermissions(onPath, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(ClaudeCode::executable(), onPath);
}

// An empty or relative entry of PATH names the working folder, whatever it holds.
TEST_F(ClaudeCodeLookup, OnlyAbsoluteFoldersOfPathCount) {
    place(QStringLiteral("work/claude"));
    const auto before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(home(QStringLiteral("work"))));
    qputenv("PATH", ":.:bin:/usr/bin:/bin");
    EXPECT_EQ(ClaudeCode::executable(), std::nullopt);
    QDir::setCurrent(before);
}

// Analysis (the processing script), Ask and translation all run the file found, with its folder
// first on PATH (nvm keeps node there), wherever the user's installer put it.
class ClaudeCodeEveryUse : public ClaudeCodeLookup {
protected:
    void SetUp() override {
        ClaudeCodeLookup::SetUp();
        if (IsSkipped())
            return;
        writeLibrary(QStringLiteral("auto"));
        writeItem(kTextItem, kSklep, std::nullopt, QDateTime(QDate(2024, 3, 4), QTime(12, 0)),
            [](SessionMeta& meta) { meta.kind = QStringLiteral("text"); });
        TestHome::writeFile(
            QStringLiteral("Vessamoor/sessions/") + kTextItem + "/text.txt", "Wycena strony.");
    }

    // The stand-in at `place` runs the bash lines `then` and notes the node it would run.
    static void install(const QString& place, const QByteArray& then) {
        installClaudeRunning("command -v node >\"$out/node\"\n" + then, place);
    }

    static inline const QString kTextItem = QStringLiteral("2024-03-04_120000_sklep");
    // An analysed item is announced: never on the desktop of whoever runs the tests.
    PrivateSessionBus bus;
    InterfaceLanguage polish{"pl"};
};

TEST_F(ClaudeCodeEveryUse, AskTranslationAndAnalysisRunTheFileFound) {
    for (const auto* folder : {"path-bin", ".npm-global/bin", ".nvm/versions/node/v22.3.0/bin"}) {
        SCOPED_TRACE(folder);
        QDir(home(QStringLiteral("claude-run"))).removeRecursively();
        for (const auto* earlier : {"path-bin", ".npm-global/bin", ".nvm"})
            QDir(home(QString::fromLatin1(earlier))).removeRecursively();
        const auto place = QString::fromLatin1(folder) + QStringLiteral("/claude");
        const auto tool = home(place);
        const auto node = TestHome::writeExecutable(
            QString::fromLatin1(folder) + QStringLiteral("/node"), "#!/bin/sh\n");
        const auto ranTheFileFound = [&](int runs) {
            EXPECT_EQ(claudeRuns(), runs);
            EXPECT_EQ(claudeRecord(QStringLiteral("self")), tool);
            EXPECT_EQ(claudeRecord(QStringLiteral("node")).trimmed(), node);
        };
        Session session;
        auto& state = *session.state;
        state.resources().setPath(resourceFolder());

        install(place, "echo Odpowiedź\n");
        state.ask(QStringLiteral("Ile?"), Nav::project(kSklep));
        ASSERT_TRUE(waitForAnswer(state, Nav::project(kSklep)));
        EXPECT_EQ(state.processing.asks.value(AppState::askKey(Nav::project(kSklep))).answer,
            QStringLiteral("Odpowiedź"));
        EXPECT_EQ(
            claudeArguments().mid(0, 4), (QStringList{"-p", "--allowedTools", "Read", "Glob"}));
        ranTheFileFound(1);

        // Copies the input file into the draft the prompt names.
        install(place, R"sh(
in=$(printf '%s\n' "$prompt" | sed -n 's/^Wejście: \(.*\) — tablica JSON z .*/\1/p')
out=$(printf '%s\n' "$prompt" | sed -n 's/^Zapisz do \(.*\) tablicę JSON z DOKŁADNIE .*/\1/p')
cp "$in" "$out"
)sh");
        state.translate(*state.item(kClaudeItem), kLines, QStringLiteral("en"));
        ASSERT_TRUE(waitForTranslations(state));
        EXPECT_EQ(contents(claudeItemFile(QStringLiteral("transcript.en.json"))), kLinesJSON);
        EXPECT_EQ(
            claudeArguments().mid(0, 4), (QStringList{"-p", "--allowedTools", "Read", "Write"}));
        ranTheFileFound(2);

        install(place, "echo '{\"title\": \"Wycena\"}'\n");
        const auto dir = Paths::sessions() + u'/' + kTextItem;
        ASSERT_TRUE(processToEnd(state, {kTextItem, dir}, true));
        const auto log = QString::fromUtf8(TestHome::readFile(
            QStringLiteral("Vessamoor/sessions/") + kTextItem + QStringLiteral("/process.log")));
        EXPECT_EQ(state.item(kTextItem)->title(), QStringLiteral("Wycena")) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("Analiza: Claude Code (") + tool + u')'))
            << log.toStdString();
        EXPECT_EQ(
            claudeArguments().mid(0, 4), (QStringList{"-p", "--allowedTools", "Read", "Glob"}));
        ranTheFileFound(3);
        EXPECT_TRUE(session.errors.isEmpty()) << session.errors.join(u'\n').toStdString();
    }
}

} // namespace
