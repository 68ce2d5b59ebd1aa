/*
 * Translation through the server backend: with a stored token, the translate call posts to
 * /v1/complete on the local product server and keeps the answer only if it yields one string per
 * transcript line. Each test routes a reply, calls AppState::translate, waits until no translation
 * is tracked, and then checks the files in the item folder and the errors shown.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ai_feature_fixture.h"
#include "appstate/app_state.h"
#include "library/paths.h"
#include "pipeline_fixture.h"
#include "support/interface_language.h"
#include "support/product_server.h"
#include "support/test_home.h"

using namespace AIFeatureFixture;
using PipelineFixture::listing;

namespace {

class TranslateOnTheServer : public ProductServerTest {
protected:
    void SetUp() override {
        ProductServerTest::SetUp();
        // The library is written in "cloud" mode before any Session builds a state.
        writeLibrary(QStringLiteral("cloud"));
    }

    static SessionItem claudeItem(const Session& session) {
        return *session.state->item(kClaudeItem);
    }
    static QStringList itemFiles() { return listing(Paths::sessions() + u'/' + kClaudeItem); }

    // Error messages are compared with their Polish wording.
    InterfaceLanguage polish{"pl"};
};

TEST_F(TranslateOnTheServer, AnArrayWrappedInProseIsWrittenAsItIs) {
    storeToken(QStringLiteral("tok"));
    server.route("POST", QStringLiteral("/v1/complete"),
        {200, R"({"text": "Proszę:\n```json\n[\"Good morning.\", \"Price\", \"Until\"]\n```"})"});
    Session session;
    auto& state = *session.state;

    state.translate(claudeItem(session), kLines, QStringLiteral("en"));
    // A translation is tracked under "<item>:<language>".
    EXPECT_TRUE(state.processing.translating.contains(kClaudeItem + QStringLiteral(":en")));
    ASSERT_TRUE(waitForTranslations(state));

    EXPECT_EQ(contents(claudeItemFile(QStringLiteral("transcript.en.json"))),
        R"(["Good morning.", "Price", "Until"])");
    // Only the translation file is added to the item folder.
    EXPECT_EQ(itemFiles(), (QStringList{"result.json", "session.json", "transcript.en.json"}));
    EXPECT_TRUE(session.errors.isEmpty());

    const auto requests = server.requests(QStringLiteral("/v1/complete"));
    ASSERT_EQ(requests.size(), 1);
    const auto body = nlohmann::json::parse(requests.first().body.toStdString());
    EXPECT_EQ(QString::fromStdString(body.at("instructions").get<std::string>()),
        TestHome::golden(QStringLiteral("translation/server_instructions.txt")));
    // The request carries fixed instructions, the task, a low effort setting, and the lines as one
    // document.
    EXPECT_EQ(body.at("task"), "Zwróć tablicę JSON z tłumaczeniem.");
    EXPECT_EQ(body.at("effort"), "low");
    EXPECT_EQ(body.at("documents"),
        nlohmann::json::array({{{"name", "linijki.json"}, {"text", kLinesJSON.toStdString()}}}));
}

TEST_F(TranslateOnTheServer, AnythingButOneStringPerLineWritesNothing) {
    const auto mismatch
        = QStringLiteral("Tłumaczenie nie zgadza się z liczbą linijek — spróbuj ponownie.");
    const struct {
        const char* name;
        bool signedIn;
        LocalHttpServer::Response reply;
        QString error;
    } cases[] = {
        {"not signed in", false, {200, R"({"text": "[\"a\", \"b\", \"c\"]"})"},
            QStringLiteral("Zaloguj się do konta Vessamoor, żeby korzystać z AI.")},
        {"empty", true, {200, R"({"text": ""})"}, mismatch},
        {"invalid UTF-8", true, {200, "{\"text\": \"[\\\"\xff\\\"]\"}"},
            QStringLiteral("Serwer AI: 200 ")},
        {"wrong count", true, {200, R"({"text": "[\"a\", \"b\"]"})"}, mismatch},
        {"no array", true, {200, R"({"text": "{\"0\": \"a\"}"})"}, mismatch},
        {"not JSON", true, {200, R"({"text": "[a, b, c]"})"}, mismatch},
        {"not strings", true, {200, R"({"text": "[1, 2, 3]"})"}, mismatch},
        {"unavailable", true, {503, ""},
            QStringLiteral("Analiza AI na serwerze jest chwilowo niedostępna.")},
    };
    // One state serves all cases; a token stored once stays for the cases after it.
    Session session;
    for (const auto& c : cases) {
        session.errors.clear();
        // The first case runs before any token is stored.
        if (c.signedIn)
            storeToken(QStringLiteral("tok"));
        server.route("POST", QStringLiteral("/v1/complete"), c.reply);
        session.state->translate(claudeItem(session), kLines, QStringLiteral("en"));
        ASSERT_TRUE(waitForTranslations(*session.state)) << c.name;
        EXPECT_EQ(session.errors, QStringList{c.error}) << c.name;
        // A failed case never leaves a file in the item folder.
        EXPECT_EQ(itemFiles(), (QStringList{"result.json", "session.json"})) << c.name;
    }
}

} // namespace
