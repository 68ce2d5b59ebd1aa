/*
 * Tests CloudAnalyzer::run, which reads an item folder and a prompt file and posts instructions,
 * text documents and JPEG screenshots as JSON to /v1/analyze on ProductServerTest's server. From
 * the reply it writes result.json and, optionally, a markdown file, and returns a status code. The
 * fixture makes an item with session.json and a prompt. Each test stores a token or not, routes a
 * reply and inspects the last request body. The run with --analyze goes through the application
 * binary, with the log on standard error.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <nlohmann/json.hpp>

#include "processing/cloud_analyzer.h"
#include "support/app_process.h"
#include "support/product_server.h"
#include "support/test_home.h"

namespace {

// The result object every reply carries, compared with what lands in result.json.
const QByteArray resultJson = R"({"title": "Rozmowa", "summary": "Krótko", "keyPoints": ["a"]})";

class CloudAnalyzerTest : public ProductServerTest {
protected:
    void SetUp() override {
        ProductServerTest::SetUp();
        dir = TestHome::path() + QStringLiteral("/item");
        QDir().mkpath(dir);
        // session.json is present by default, so it is the one document sent when no other text
        // file exists.
        TestHome::writeFile(QStringLiteral("item/session.json"), R"({"id": "x"})");
        prompt = TestHome::writeFile(QStringLiteral("prompt.md"), "Przeanalizuj materiał.");
    }

    // "-" as the output file means no markdown file is written. The table test checks that no file
    // named "-" appears.
    int run(const QString& outFile = QStringLiteral("-")) {
        return CloudAnalyzer::run(dir, prompt, outFile);
    }

    nlohmann::json sentBody() const {
        // Requires at least one recorded request.
        return nlohmann::json::parse(server.requests().last().body.toStdString());
    }

    // ASSERT_TRUE in a void helper returns only from the helper, so a failed save does not stop
    // the calling test.
    static void writeImage(const QString& name, QSize size, QColor color) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(color);
        QDir().mkpath(TestHome::path() + QStringLiteral("/item/screens"));
        ASSERT_TRUE(image.save(TestHome::path() + QStringLiteral("/item/screens/") + name));
    }

    QString dir;
    QString prompt;
};

TEST_F(CloudAnalyzerTest, WithoutTokenNothingIsReadOrSent) {
    // Without a token the run ends before any request is made; a 200 ms wait sees none.
    EXPECT_EQ(run(), CloudAnalyzer::notSignedIn);
    EXPECT_FALSE(server.waitForRequests(1, 200));
}

TEST_F(CloudAnalyzerTest, UnreadablePromptEndsWithStatus3) {
    storeToken(QStringLiteral("tok"));
    prompt = TestHome::path() + QStringLiteral("/missing.md");
    // With a token but a missing prompt, promptUnreadable comes back before anything is sent.
    EXPECT_EQ(run(), CloudAnalyzer::promptUnreadable);
    EXPECT_FALSE(server.waitForRequests(1, 200));
}

TEST_F(CloudAnalyzerTest, SendsTextFilesInTableOrderAndTheFirst16Screenshots) {
    storeToken(QStringLiteral("tok"));
    server.route("POST", QStringLiteral("/v1/analyze"), {200, "{\"result\": {}}"});
    // The empty text.txt is left out and notes.txt is not one of the known names. Documents go in
    // the order session.json, transcript.srt, body.txt, not in the order written here.
    TestHome::writeFile(QStringLiteral("item/text.txt"), "");
    TestHome::writeFile(QStringLiteral("item/body.txt"), "Treść maila");
    TestHome::writeFile(
        QStringLiteral("item/transcript.srt"), "1\n00:00:01,000 --> 2\nDzień dobry\n");
    TestHome::writeFile(QStringLiteral("item/notes.txt"), "not one of the seven");
    // Twenty small red PNGs, then 000, 002 and 00A.PNG rewritten. A GIF sits beside 004.png, and
    // 001.png is made unreadable.
    for (int i = 0; i < 20; ++i)
        writeImage(QStringLiteral("%1.png").arg(i, 3, 10, QLatin1Char('0')), {8, 6}, Qt::red);
    writeImage(QStringLiteral("000.png"), {4000, 1000}, Qt::blue);
    writeImage(QStringLiteral("002.png"), {8, 6}, Qt::transparent);
    writeImage(QStringLiteral("00A.PNG"), {8, 6}, Qt::green);
    TestHome::writeFile(QStringLiteral("item/screens/004.gif"), "GIF89a");
    TestHome::writeFile(QStringLiteral("item/screens/001.png"), "not an image");

    ASSERT_EQ(run(), CloudAnalyzer::success);
    const auto body = sentBody();
    // The body has exactly the three keys instructions, documents and images.
    EXPECT_EQ(body.size(), 3u);
    EXPECT_EQ(body["instructions"], "Przeanalizuj materiał.");
    const auto documents = nlohmann::json::parse(R"([
        {"name": "session.json", "text": "{\"id\": \"x\"}"},
        {"name": "transcript.srt", "text": "1\n00:00:01,000 --> 2\nDzień dobry\n"},
        {"name": "body.txt", "text": "Treść maila"}])");
    EXPECT_EQ(body["documents"], documents);

    QStringList names;
    for (const auto& image : body["images"]) {
        names.append(QString::fromStdString(image["name"].get<std::string>()));
        EXPECT_EQ(image["media_type"], "image/jpeg");
    }
    // The first 16 names (no GIF); 001.png does not convert and is left out.
    EXPECT_EQ(names,
        QStringList({"screens/000.png", "screens/002.png", "screens/003.png", "screens/004.png",
            "screens/005.png", "screens/006.png", "screens/007.png", "screens/008.png",
            "screens/009.png", "screens/00A.PNG", "screens/010.png", "screens/011.png",
            "screens/012.png", "screens/013.png", "screens/014.png"}));

    const auto decode = [&](int index) {
        auto bytes = QByteArray::fromBase64(
            QByteArray::fromStdString(body["images"][index]["data"].get<std::string>()));
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        EXPECT_EQ(reader.format(), "jpeg");
        return reader.read();
    };
    // For 4000×1000, the longest side goes to 1568 and the other to 1000×1568/4000 = 392.
    EXPECT_EQ(decode(0).size(), QSize(1568, 392)) << "the longest side is cut to 1568";
    EXPECT_EQ(decode(1).size(), QSize(8, 6)) << "small images keep their size";
    // Transparent pixels land on white, so the grey level stays above 240 after JPEG.
    EXPECT_GT(qGray(decode(1).pixel(4, 3)), 240) << "transparency turns white";
}

// As the processing script runs it: the log is the program's standard error.
TEST_F(CloudAnalyzerTest, AnOversizedScreenshotIsScaledAndASkippedOneIsNamedInTheLog) {
    storeToken(QStringLiteral("tok"));
    server.route("POST", QStringLiteral("/v1/analyze"), {200, "{\"result\": {}}"});
    // 7680×4320 at 4 bytes a pixel is 132,710,400 bytes. It is still sent, scaled to 1568 ×
    // 4320×1568/7680 = 1568×882.
    writeImage(QStringLiteral("000.png"), {7680, 4320}, Qt::blue); // past 128 MB decoded
    TestHome::writeFile(QStringLiteral("item/screens/001.png"), "not an image");

    const auto app = runApp({QStringLiteral("--analyze"), dir, prompt, QStringLiteral("-")});
    ASSERT_EQ(app.exitCode, CloudAnalyzer::success) << app.standardError.toStdString();
    const auto images = sentBody()["images"];
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]["name"], "screens/000.png");
    auto bytes
        = QByteArray::fromBase64(QByteArray::fromStdString(images[0]["data"].get<std::string>()));
    EXPECT_EQ(QImage::fromData(bytes).size(), QSize(1568, 882));
    EXPECT_TRUE(app.standardError.contains("Pominięto obraz screens/001.png: "))
        << app.standardError.toStdString();
    // Only the skipped image is named in the log; the scaled one is not.
    EXPECT_FALSE(app.standardError.contains("000.png")) << app.standardError.toStdString();
}

TEST_F(CloudAnalyzerTest, WithoutTextFilesOrScreensTheListsAreEmpty) {
    storeToken(QStringLiteral("tok"));
    QFile::remove(dir + QStringLiteral("/session.json"));
    server.route("POST", QStringLiteral("/v1/analyze"), {200, "{\"result\": {}}"});
    ASSERT_EQ(run(), CloudAnalyzer::success);
    // With no documents and no screens folder, both keys are still present as empty arrays.
    EXPECT_EQ(sentBody()["documents"], nlohmann::json::array());
    EXPECT_EQ(sentBody()["images"], nlohmann::json::array());
    // The stored token goes out as a Bearer Authorization header.
    EXPECT_EQ(server.requests().last().header("Authorization"), "Bearer tok");
}

TEST_F(CloudAnalyzerTest, ReplyDecidesStatusAndFiles) {
    storeToken(QStringLiteral("tok"));
    const QByteArray full = "{\"result\": " + resultJson + ", \"markdown\": \"# Rozmowa\"}";
    const struct {
        int status;
        QByteArray body;
        bool toFile;
        int exit;
        bool resultWritten;
        // Markdown is written only to a real output file and only when the reply holds non-empty
        // markdown. A reply without an object result, or with a status other than 200, is
        // serverFailed and writes nothing.
        QByteArray markdown; // the output file afterwards
    } cases[] = {
        {200, full, true, CloudAnalyzer::success, true, "# Rozmowa"},
        {200, full, false, CloudAnalyzer::success, true, "earlier"},
        {200, "{\"result\": " + resultJson + "}", true, CloudAnalyzer::success, true, "earlier"},
        {200, "{\"result\": " + resultJson + ", \"markdown\": \"\"}", true, CloudAnalyzer::success,
            true, "earlier"},
        {200, "{\"markdown\": \"# Rozmowa\"}", true, CloudAnalyzer::serverFailed, false, "earlier"},
        {200, "{\"result\": [1, 2], \"markdown\": \"# R\"}", true, CloudAnalyzer::serverFailed,
            false, "earlier"},
        {200, "ok", true, CloudAnalyzer::serverFailed, false, "earlier"},
        {500, full, true, CloudAnalyzer::serverFailed, false, "earlier"},
    };
    for (const auto& c : cases) {
        // Reset every round so each case's files show only that run's effect.
        QFile::remove(dir + QStringLiteral("/result.json"));
        const auto out = TestHome::writeFile(QStringLiteral("out.md"), "earlier");
        server.route("POST", QStringLiteral("/v1/analyze"), {c.status, c.body});
        EXPECT_EQ(run(c.toFile ? out : QStringLiteral("-")), c.exit) << c.body.toStdString();
        // A missing result.json reads as empty, which the failing cases expect.
        const auto written = TestHome::readFile(QStringLiteral("item/result.json"));
        if (c.resultWritten)
            EXPECT_EQ(nlohmann::json::parse(written.toStdString()),
                nlohmann::json::parse(resultJson.toStdString()));
        else
            EXPECT_TRUE(written.isEmpty()) << c.body.toStdString();
        EXPECT_EQ(TestHome::readFile(QStringLiteral("out.md")), c.markdown) << c.body.toStdString();
        EXPECT_FALSE(QFile::exists(QStringLiteral("-")));
    }
}

TEST_F(CloudAnalyzerTest, NoServerIsAFailure) {
    storeToken(QStringLiteral("tok"));
    // VESSAMOOR_API points the analyzer at an address with no server, so the request fails and no
    // result.json appears.
    qputenv("VESSAMOOR_API", LocalHttpServer::deadUrl().toString().toUtf8());
    EXPECT_EQ(run(), CloudAnalyzer::serverFailed);
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/result.json")));
}

} // namespace
