/*
 * Checks AIService::complete against the local product server that ProductServerTest provides.
 * Without a stored token nothing is sent. The request carries four JSON fields and a bearer token.
 * Only a 200 reply with a string "text" counts as an answer. A transport failure keeps its own
 * description.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "processing/ai_service.h"
#include "support/product_server.h"

namespace {

using AIService::CloudError;

class AIServiceComplete : public ProductServerTest {
protected:
    // Blocks on the coroutine through QCoro::waitFor, using fixed instructions, task and effort;
    // documents default to none.
    AIService::Completion complete(QList<AIService::Doc> documents = {}) {
        return QCoro::waitFor(AIService::complete(QStringLiteral("Odpowiadaj krótko."), documents,
            QStringLiteral("Pytanie?"), QStringLiteral("medium")));
    }
};

TEST_F(AIServiceComplete, WithoutTokenNothingIsSent) {
    EXPECT_EQ(complete().value, std::unexpected(CloudError::notSignedIn()));
    // No request reaches the server within 200 ms.
    EXPECT_FALSE(server.waitForRequests(1, 200));
}

TEST_F(AIServiceComplete, SendsTheFourFieldsWithTheBearerToken) {
    storeToken(QStringLiteral("tok"));
    // The spaces and newline around the reply text are trimmed from the answer.
    server.route("POST", QStringLiteral("/v1/complete"), {200, R"({"text": " Odpowiedź \n"})"});
    const auto result = complete({{QStringLiteral("Materiał 1"), QStringLiteral("treść")},
        {QStringLiteral("linijki.json"), QStringLiteral("[]")}});
    EXPECT_EQ(result.value, QStringLiteral("Odpowiedź"));

    ASSERT_EQ(server.requests().size(), 1);
    const auto& request = server.requests().first();
    EXPECT_EQ(request.header("Authorization"), "Bearer tok");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    const auto expected = nlohmann::json::parse(R"({
        "instructions": "Odpowiadaj krótko.", "task": "Pytanie?", "effort": "medium",
        "documents": [{"name": "Materiał 1", "text": "treść"},
                      {"name": "linijki.json", "text": "[]"}]})");
    // Both sides are parsed as JSON, so key order and spacing do not matter.
    EXPECT_EQ(nlohmann::json::parse(request.body.toStdString()), expected);

    // A call without documents still sends "documents" as an empty array.
    complete();
    ASSERT_TRUE(server.waitForRequests(2));
    EXPECT_EQ(nlohmann::json::parse(server.requests()[1].body.toStdString())["documents"],
        nlohmann::json::array());
}

TEST_F(AIServiceComplete, OnlyA200WithStringTextIsAnAnswer) {
    storeToken(QStringLiteral("tok"));
    const struct {
        int status;
        QByteArray body;
        std::expected<QString, CloudError> value;
    } cases[] = {
        {200, R"({"text": "ok", "usage": 3})", QStringLiteral("ok")},
        {201, R"({"text": "ok"})", std::unexpected(CloudError::http(201, R"({"text": "ok"})"))},
        {200, "ok", std::unexpected(CloudError::http(200, "ok"))},
        {200, R"({"text": 5})", std::unexpected(CloudError::http(200, R"({"text": 5})"))},
        {200, R"(["text"])", std::unexpected(CloudError::http(200, R"(["text"])"))},
        {429, R"({"detail": "daily_limit"})",
            std::unexpected(CloudError::http(429, R"({"detail": "daily_limit"})"))},
        {503, "", std::unexpected(CloudError::http(503, ""))},
        {500, "\xff\xfe", std::unexpected(CloudError::http(500, ""))},
    };
    for (const auto& c : cases) {
        // Each case replaces the route before calling.
        server.route("POST", QStringLiteral("/v1/complete"), {c.status, c.body});
        EXPECT_EQ(complete().value, c.value) << c.status << " " << c.body.toStdString();
    }
}

TEST_F(AIServiceComplete, TransportFailureKeepsItsOwnDescription) {
    storeToken(QStringLiteral("tok"));
    // The API environment variable is pointed at a URL where nothing listens.
    qputenv("VESSAMOOR_API", LocalHttpServer::deadUrl().toString().toUtf8());
    const auto result = complete();
    ASSERT_FALSE(result.value);
    EXPECT_EQ(result.value.error().kind, CloudError::Kind::transport);
    // The error's kind is transport, and its description is not empty.
    EXPECT_FALSE(result.value.error().description().isEmpty());
}

} // namespace
