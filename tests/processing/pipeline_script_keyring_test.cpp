#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "appstate/app_state.h"
#include "library/paths.h"
#include "pipeline_fixture.h"
#include "processing/pipeline_runner.h"
#include "support/library_fixture.h"
#include "support/product_server.h"
#include "support/test_home.h"

using namespace LibraryFixture;
using namespace PipelineFixture;

namespace {

// The script analysing through the application's "--analyze" mode against a stand-in server.
class ServerPipeline : public ProductServerTest {
protected:
    // The base set-up runs first. Claude Code is still installed, answering "{}", so the first
    // test can show from its empty argument record that the backend setting alone sent the
    // analysis to the server.
    void SetUp() override {
        ProductServerTest::SetUp();
        auto config = configWith({project(QStringLiteral("web"), QStringLiteral("Strona"))});
        config.aiBackend = QStringLiteral("cloud");
        writeConfig(config);
        installClaude("{}");
        dir = writeItem(QStringLiteral("text"), QStringLiteral("web"));
        TestHome::writeFile(QStringLiteral("Vessamoor/sessions/text/text.txt"), "Wycena strony.");
        state = std::make_unique<AppState>();
        state->resources().setPath(resourceFolder());
    }

    // Both tests read the failure reason or the script's output from this one item's process.log.
    QString log() const {
        return QString::fromUtf8(
            TestHome::readFile(QStringLiteral("Vessamoor/sessions/text/process.log")));
    }

    QString dir;
    std::unique_ptr<AppState> state;
};

TEST_F(ServerPipeline, ServerResultAndMarkdownBecomeTheItemsFiles) {
    // The stored token is the sign-in. Without it, the first failure case expects the sign-in
    // message instead of a request.
    storeToken(QStringLiteral("tok"));
    server.route("POST", QStringLiteral("/v1/analyze"),
        {200,
            R"({"result": {"title": "Z serwera", "keyPoints": ["a"]}, "markdown": "# Z serwera\n"})"});
    ASSERT_TRUE(processToEnd(*state, {QStringLiteral("text"), dir}, true));

    const auto item = state->item(QStringLiteral("text"));
    EXPECT_EQ(item->status, SessionStatus::done) << log().toStdString();
    EXPECT_EQ(item->title(), u"Z serwera");
    EXPECT_EQ(
        TestHome::readFile(QStringLiteral("Vessamoor/sessions/text/note.md")), "# Z serwera\n");
    EXPECT_TRUE(claudeArguments().isEmpty()) << "the backend setting chose the server";

    ASSERT_EQ(server.requests().size(), 1);
    // The server got exactly one request. Its JSON "instructions" carry the same prompt text the
    // Claude Code path gets, including the line that sets the output language.
    const auto body = nlohmann::json::parse(server.requests().first().body.toStdString());
    const auto instructions = QString::fromStdString(body["instructions"].get<std::string>());
    EXPECT_TRUE(instructions.contains(u"follow as documents"));
    EXPECT_TRUE(instructions.contains(u"Write every text value in Polish"));
}

TEST_F(ServerPipeline, FailuresEndInErrorWithTheReason) {
    const struct {
        bool signedIn;
        int status;
        QByteArray reply;
        const char* says;
    } cases[] = {
        {false, 200, "{}", "Zaloguj się do konta Vessamoor w głównym oknie aplikacji"},
        {true, 500, "awaria", "Serwer AI: HTTP 500 awaria"},
        {true, 200, R"({"result": {"changeRequests": [{"id": "1"}]}})", "nie zwrócił wyniku"},
    };
    // All cases share one item, one state and one home. The signed-out case comes first because no
    // case removes a token once it is stored.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        if (c.signedIn)
            storeToken(QStringLiteral("tok"));
        // Each case replaces the route, so the script sees only this case's status and reply.
        server.route("POST", QStringLiteral("/v1/analyze"), {c.status, c.reply});
        ASSERT_TRUE(processToEnd(*state, {QStringLiteral("text"), dir}, true));
        EXPECT_EQ(state->item(QStringLiteral("text"))->status, SessionStatus::error);
        EXPECT_TRUE(log().contains(QString::fromUtf8(c.says))) << log().toStdString();
    }
}

} // namespace
