/*
 * Runs the application with --analyze on a session folder, a prompt file and an output path, with
 * no display, against the local product server. SetUp builds a session in the test home holding a
 * text note and one grey screenshot, writes the prompt and names the output note. The tests check
 * the request and the two written files on success, the exit status and single error line of each
 * failure with nothing written, and the transport error when no server answers.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <nlohmann/json.hpp>

#include "support/app_process.h"
#include "support/product_server.h"
#include "support/test_home.h"

namespace {

// Batch runs need no display: these are taken away from the child.
const QStringList displayVariables = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

class AnalyzeCommand : public ProductServerTest {
protected:
    void SetUp() override {
        ProductServerTest::SetUp();
        dir = TestHome::path() + QStringLiteral("/sessions/2024-05-01_101500_web");
        QDir().mkpath(dir + QStringLiteral("/screens"));
        TestHome::writeFile(QStringLiteral("sessions/2024-05-01_101500_web/text.txt"), "Notatka");
        // Only the screenshot's name in the request is checked, not its pixels.
        QImage screen(3200, 2000, QImage::Format_RGB32);
        screen.fill(Qt::gray);
        screen.save(dir + QStringLiteral("/screens/001.png"));
        prompt = TestHome::writeFile(QStringLiteral("prompt.md"), "Przeanalizuj.");
        out = TestHome::path() + QStringLiteral("/note.md");
    }

    AppRun analyze() {
        // The three arguments follow the switch in the order folder, prompt, output.
        return runApp({QStringLiteral("--analyze"), dir, prompt, out}, displayVariables);
    }

    QString dir;
    QString prompt;
    QString out;
};

TEST_F(AnalyzeCommand, AnalysesAnItemThroughTheServerWithoutADisplay) {
    storeToken(QStringLiteral("tok"));
    server.route("POST", QStringLiteral("/v1/analyze"),
        {200, R"({"result": {"title": "Notatka", "summary": "S"}, "markdown": "# N"})"});
    const auto run = analyze();
    EXPECT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_TRUE(run.standardError.isEmpty());

    ASSERT_EQ(server.requests().size(), 1);
    const auto body = nlohmann::json::parse(server.requests().first().body.toStdString());
    // The stored token is sent as a bearer Authorization header.
    EXPECT_EQ(server.requests().first().header("Authorization"), "Bearer tok");
    EXPECT_EQ(body["instructions"], "Przeanalizuj.");
    EXPECT_EQ(body["documents"][0]["name"], "text.txt");
    ASSERT_EQ(body["images"].size(), 1u);
    EXPECT_EQ(body["images"][0]["name"], "screens/001.png");

    // The reply's "result" object goes to result.json in the session folder and "markdown" goes to
    // the output path as it is.
    EXPECT_EQ(nlohmann::json::parse(
                  TestHome::readFile("sessions/2024-05-01_101500_web/result.json").toStdString()),
        nlohmann::json::parse(R"({"title": "Notatka", "summary": "S"})"));
    EXPECT_EQ(TestHome::readFile(QStringLiteral("note.md")), "# N");
}

// A missing sign-in exits with 2 and any server trouble with 1. A 200 reply that is not JSON is
// reported like an HTTP error with its status and body. A reply with markdown but no "result" has
// its own line.
TEST_F(AnalyzeCommand, FailuresEndWithTheirStatusAndLine) {
    const struct {
        bool signedIn;
        int status;
        QByteArray reply;
        int exit;
        QByteArray line;
    } cases[] = {
        {false, 200, "{}", 2, "Brak logowania do konta Vessamoor\n"},
        {true, 200, "ok", 1, "Serwer AI: HTTP 200 ok\n"},
        {true, 429, "{\"detail\":\"daily_limit\"}", 1,
            "Serwer AI: HTTP 429 {\"detail\":\"daily_limit\"}\n"},
        {true, 200, "{\"markdown\": \"# N\"}", 1,
            "Serwer AI: odpowiedź bez wyniku analizy (\"result\")\n"},
    };
    for (const auto& c : cases) {
        if (c.signedIn)
            storeToken(QStringLiteral("tok"));
        server.route("POST", QStringLiteral("/v1/analyze"), {c.status, c.reply});
        const auto run = analyze();
        EXPECT_EQ(run.exitCode, c.exit) << c.reply.toStdString();
        EXPECT_EQ(run.standardError, c.line);
        // No failure leaves a partial result behind: neither file exists afterwards.
        EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/result.json")));
        EXPECT_FALSE(QFile::exists(out));
    }
}

TEST_F(AnalyzeCommand, NoServerGivesStatus1WithTheTransportError) {
    storeToken(QStringLiteral("tok"));
    // The address is set before the child starts, so the child reaches a URL where nothing
    // listens.
    qputenv("VESSAMOOR_API", LocalHttpServer::deadUrl().toString().toUtf8());
    const auto run = analyze();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.standardError.startsWith("Serwer AI: HTTP 0 "))
        << run.standardError.toStdString();
    // Status 0 stands for no HTTP reply at all. The prefix is 18 bytes, so a size over 20 needs at
    // least three more bytes of transport error text.
    EXPECT_GT(run.standardError.size(), 20);
}

} // namespace
