/*
 * Drives AppState::ask against a local HTTP server standing as the cloud backend. It checks both
 * the bodies sent to /v1/complete and the answer stored under AppState::askKey. The fixture writes
 * a library set to "cloud". Each test stores a token or not, routes a reply, asks, and waits for
 * the answer. Request bodies are parsed back from the server's log so their instructions, task,
 * effort and documents can be compared.
 */
#include <gtest/gtest.h>

#include <QTest>

#include <nlohmann/json.hpp>

#include "ai_feature_fixture.h"
#include "appstate/app_state.h"
#include "library/paths.h"
#include "processing/ai_service.h"
#include "support/interface_language.h"
#include "support/product_server.h"
#include "support/test_home.h"

using namespace AIFeatureFixture;

namespace {

const Nav kShop = Nav::project(kSklep);

// Throws through json::at when the key is missing, or through get when the value isn't a string.
// Either way the test fails instead of comparing an empty string.
QString field(const nlohmann::json& body, const char* key) {
    return QString::fromStdString(body.at(key).get<std::string>());
}

class AskOnTheServer : public ProductServerTest {
protected:
    void SetUp() override {
        ProductServerTest::SetUp();
        writeLibrary(QStringLiteral("cloud"));
    }

    // The request bodies sent to the completion endpoint.
    QList<nlohmann::json> sent() const {
        // Reparses every logged request on each call, so the list holds all requests so far, in
        // order.
        QList<nlohmann::json> bodies;
        for (const auto& request : server.requests(QStringLiteral("/v1/complete")))
            bodies.append(nlohmann::json::parse(request.body.toStdString()));
        return bodies;
    }

    InterfaceLanguage polish{"pl"};
};

TEST_F(AskOnTheServer, SendsTheItemsAsDocumentsAndShowsTheAnswer) {
    storeToken(QStringLiteral("tok"));
    server.route("POST", QStringLiteral("/v1/complete"),
        {200, R"({"text": " Strona kosztuje 12 000 zł. \n"})"});
    Session session;
    auto& state = *session.state;
    const auto question
        = QStringLiteral("Ile kosztuje \"strona\"? $(touch pwned) Materiały (foldery).");

    state.ask(question, kShop);
    // The ask is marked running synchronously, before any reply can arrive.
    EXPECT_TRUE(state.processing.asks.value(AppState::askKey(kShop)).running);
    ASSERT_TRUE(waitForAnswer(state, kShop));
    // The server's text loses its leading space and trailing " \n"; only the outer whitespace
    // goes.
    EXPECT_EQ(state.processing.asks.value(AppState::askKey(kShop)),
        (AskResult{question, QStringLiteral("Strona kosztuje 12 000 zł."), false}));

    ASSERT_EQ(sent().size(), 1);
    const auto body = sent().first();
    // The golden file carries SESSIONS where the sessions folder path belongs, because that path
    // differs with each test home.
    EXPECT_EQ(field(body, "instructions"),
        TestHome::golden(QStringLiteral("ask/server_instructions.txt"), QStringLiteral("SESSIONS"),
            Paths::sessions()));
    EXPECT_EQ(field(body, "task"), QStringLiteral("Odpowiedz na pytanie użytkownika: ") + question);
    EXPECT_EQ(field(body, "effort"), u"medium");
    // Expected documents are the project's two items, newest first. Each is built by the same
    // AIService::describe call with the limit 4000.
    auto expected = nlohmann::json::array();
    for (const auto* id : {"2024-03-02_120000_sklep", "2024-03-01_120000_sklep"}) {
        const auto doc = AIService::describe(*state.item(QString::fromLatin1(id)), 4000);
        expected.push_back({{"name", doc.name.toStdString()}, {"text", doc.text.toStdString()}});
    }
    EXPECT_EQ(body.at("documents"), expected);
}

// One Session runs the cases in order. The token stored by the first signed-in case stays, so only
// the first case is unsigned and it makes no request. Every failure becomes the answer text,
// including invalid UTF-8, which reads as status 200 with an empty body. session.errors must stay
// empty.
TEST_F(AskOnTheServer, EveryReplyBecomesTheAnswer) {
    const struct {
        const char* name;
        bool signedIn;
        LocalHttpServer::Response reply;
        QString answer;
    } cases[] = {
        {"not signed in", false, {200, R"({"text": "ok"})"},
            QStringLiteral("Zaloguj się do konta Vessamoor, żeby korzystać z AI.")},
        {"good", true, {200, R"({"text": "Tak."})"}, QStringLiteral("Tak.")},
        {"empty", true, {200, R"({"text": ""})"}, QString()},
        {"invalid UTF-8", true, {200, "{\"text\": \"\xff\"}"}, QStringLiteral("Serwer AI: 200 ")},
        {"unavailable", true, {503, "busy"},
            QStringLiteral("Analiza AI na serwerze jest chwilowo niedostępna.")},
        {"daily limit", true, {429, R"({"detail": "daily_limit"})"},
            QStringLiteral("Wykorzystano dzienny limit analiz AI. Spróbuj jutro.")},
    };
    Session session;
    for (const auto& c : cases) {
        if (c.signedIn)
            storeToken(QStringLiteral("tok"));
        server.route("POST", QStringLiteral("/v1/complete"), c.reply);
        session.state->ask(QString::fromLatin1(c.name), Nav::home());
        ASSERT_TRUE(waitForAnswer(*session.state, Nav::home())) << c.name;
        EXPECT_EQ(session.state->processing.asks.value(AppState::askKey(Nav::home())),
            (AskResult{QString::fromLatin1(c.name), c.answer, false}))
            << c.name;
    }
    EXPECT_TRUE(session.errors.isEmpty());
}

// With 100 items written, the body carries 60 documents while the instructions list 80 items, each
// on a line starting "- [".
TEST_F(AskOnTheServer, SendsAtMost60DocumentsAndLists80Items) {
    storeToken(QStringLiteral("tok"));
    server.route("POST", QStringLiteral("/v1/complete"), {200, R"({"text": "ok"})"});
    writeManyItems(100);
    Session session;
    session.state->ask(QStringLiteral("Co dalej?"), kShop);
    ASSERT_TRUE(waitForAnswer(*session.state, kShop));
    ASSERT_EQ(sent().size(), 1);
    EXPECT_EQ(sent().first().at("documents").size(), 60u);
    EXPECT_EQ(field(sent().first(), "instructions").count(QStringLiteral("\n- [")), 80);
}

// The state is destroyed while the request is in flight. The reply must then reach the pending
// task without touching the freed state or raising an error.
TEST_F(AskOnTheServer, AnAnswerAfterTheStateIsGoneTouchesNothing) {
    storeToken(QStringLiteral("tok"));
    server.route("POST", QStringLiteral("/v1/complete"), {200, R"({"text": "ok"})"});
    Session session;
    session.state->ask(QStringLiteral("Pytanie"), kShop);
    session.state.reset();
    ASSERT_TRUE(server.waitForRequests(1));
    QTest::qWait(300); // the reply reaches the waiting task
    EXPECT_TRUE(session.errors.isEmpty());
}

} // namespace
