/*
 * Checks the AI service's standalone helpers. These cut a JSON array or object out of a model
 * reply, turn cloud failures into user-facing texts, decide whether the claude tool is installed
 * and chosen, and resolve the server endpoint. The detection tests skip themselves on a machine
 * where a real tool is found, because it would satisfy every "not installed" expectation.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>

#include "library/app_config.h"
#include "library/localization.h"
#include "processing/ai_service.h"
#include "processing/claude_code.h"
#include "processing/server_api.h"
#include "support/interface_language.h"
#include "support/test_home.h"

namespace {

using AIService::CloudError;

// The cut runs from the first opening bracket of the requested kind to the last closing one,
// without checking nesting or validity. For example, "x {...} y } z" keeps " y }". A closer before
// the opener, a missing closer, or asking for an object when only an array is present yields
// nullopt.
TEST(AIServiceExtractJSON, CutsFromFirstOpeningToLastClosingBracket) {
    const struct {
        const char* answer;
        bool array;
        std::optional<QByteArray> json;
    } cases[] = {
        {"Oto tłumaczenie:\n```json\n[\"Dzień dobry\", \"Cześć\"]\n```", true,
            QByteArray("[\"Dzień dobry\", \"Cześć\"]")},
        {"Oto tłumaczenie:\n```json\n[\"Dzień dobry\", \"Cześć\"]\n```", false, std::nullopt},
        {"}{", false, std::nullopt},
        {"][", true, std::nullopt},
        {"x {\"a\": {\"b\": 1}} y } z", false, QByteArray("{\"a\": {\"b\": 1}} y }")},
        {"{}", false, QByteArray("{}")},
        {"", true, std::nullopt},
        {"[tylko otwarcie", true, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AIService::extractJSON(QString::fromUtf8(c.answer), c.array), c.json)
            << c.answer << " array=" << c.array;
}

// A 429 gives the daily-limit text only when its body names daily_limit under detail. The same
// word under status 500 is just echoed. A 503 gives the unavailable text whatever its body. Other
// replies fall back to "Serwer AI: <status> <body>", keeping the trailing space when the body is
// empty. Transport text passes through unchanged.
TEST(AIServiceCloudError, DescriptionsFollowStatusAndBody) {
    const InterfaceLanguage polish("pl");
    const struct {
        CloudError error;
        const char* text;
    } cases[] = {
        {CloudError::notSignedIn(), "Zaloguj się do konta Vessamoor, żeby korzystać z AI."},
        {CloudError::http(429, QStringLiteral("{\"detail\":{\"code\":\"daily_limit\"}}")),
            "Wykorzystano dzienny limit analiz AI. Spróbuj jutro."},
        {CloudError::http(429, QStringLiteral("slow down")), "Serwer AI: 429 slow down"},
        {CloudError::http(500, QStringLiteral("daily_limit")), "Serwer AI: 500 daily_limit"},
        {CloudError::http(503, QStringLiteral("x")),
            "Analiza AI na serwerze jest chwilowo niedostępna."},
        {CloudError::http(201, QString()), "Serwer AI: 201 "},
        {CloudError::transport(QStringLiteral("Connection refused")), "Connection refused"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.error.description(), QString::fromUtf8(c.text));
}

class ClaudeCodeDetection : public ::testing::Test {
protected:
    // A tool already found outside the test home would make every "not installed" expectation
    // fail, so the whole fixture is skipped.
    void SetUp() override {
        if (const auto found = ClaudeCode::executable())
            GTEST_SKIP() << found->toStdString() << " is installed on this machine";
    }

    // With executable false, the script is left readable and writable only by its owner: it exists
    // but cannot run. Rewriting the same path later flips it between installed and not.
    static void placeTool(const QString& relativePath, bool executable) {
        if (executable) {
            TestHome::writeExecutable(relativePath, "#!/bin/sh\n");
            return;
        }
        QFile::setPermissions(TestHome::writeFile(relativePath, "#!/bin/sh\n"),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
};

// Files that exist but are not executable must not count. Making one location executable is
// enough.
TEST_F(ClaudeCodeDetection, ExecutableInTheHomeFolderCounts) {
    EXPECT_FALSE(AIService::claudeCodeInstalled());
    placeTool(QStringLiteral(".local/bin/claude"), false);
    placeTool(QStringLiteral(".claude/local/claude"), false);
    EXPECT_FALSE(AIService::claudeCodeInstalled()) << "not executable";
    placeTool(QStringLiteral(".claude/local/claude"), true);
    EXPECT_TRUE(AIService::claudeCodeInstalled());
}

// "claude" forces the tool even when uninstalled and "cloud" never uses it. Absent, "auto" or any
// other string falls back to whether the tool is installed. Matching is exact, so "Claude" and
// "cloudy" fall back too.
TEST_F(ClaudeCodeDetection, BackendChoiceIsExactAndCaseSensitive) {
    placeTool(QStringLiteral(".local/bin/claude"), true);
    const struct {
        std::optional<QString> backend;
        bool installed;
        bool claude;
    } cases[] = {
        {QStringLiteral("claude"), false, true},
        {QStringLiteral("cloud"), true, false},
        {std::nullopt, true, true},
        {std::nullopt, false, false},
        {QStringLiteral("auto"), true, true},
        {QStringLiteral("Claude"), false, false},
        {QStringLiteral("Claude"), true, true},
        {QStringLiteral("cloudy"), false, false},
    };
    for (const auto& c : cases) {
        // Each case resets the executable bit to match c.installed. The placement before the loop
        // only makes the file exist.
        placeTool(QStringLiteral(".local/bin/claude"), c.installed);
        AppConfig config = AppConfig::defaultDocument();
        config.aiBackend = c.backend;
        EXPECT_EQ(AIService::useClaudeCode(config), c.claude)
            << c.backend.value_or(QStringLiteral("(absent)")).toStdString() << " installed "
            << c.installed;
    }
}

// The built-in base uses https. A base stored under ServerApi::baseUrlKey replaces it, and the
// environment variable wins over both. The variable is cleared first so the runner's own value
// can't mask the default.
TEST(ServerApi, BaseUrlIsASettingThatTheEnvironmentOverrides) {
    qunsetenv("VESSAMOOR_API");
    EXPECT_EQ(ServerApi::endpoint(QStringLiteral("v1/me")).scheme(), u"https");
    QSettings().setValue(ServerApi::baseUrlKey, QStringLiteral("https://staging.example/api"));
    EXPECT_EQ(ServerApi::endpoint(QStringLiteral("v1/me")),
        QUrl(QStringLiteral("https://staging.example/api/v1/me")));
    // A base ending in a slash plus "v1/complete" yields a single slash between them.
    qputenv("VESSAMOOR_API", "http://127.0.0.1:9/");
    EXPECT_EQ(ServerApi::endpoint(QStringLiteral("v1/complete")),
        QUrl(QStringLiteral("http://127.0.0.1:9/v1/complete")));
}

} // namespace
