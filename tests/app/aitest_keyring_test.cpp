/*
 * Runs the application with --aitest and --micprobe as a child process with the display variables
 * taken away, against the local product server, and checks what it prints and what it sends. One
 * route serves both requests of the self-test and picks its reply by the first document's name.
 * The cases cover a full answer, a missing sign-in, an unreadable reply and a translation that
 * cannot be decoded, and each must still end with status 0.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "library/localization.h"
#include "support/app_process.h"
#include "support/product_server.h"

namespace {

// The self-test asks the product server twice; the reply depends on which request it is.
class AITestCommand : public ProductServerTest {
protected:
    void answer(const QByteArray& askReply, const QByteArray& translationReply) {
        server.route("POST", QStringLiteral("/v1/complete"),
            [=](const LocalHttpServer::Request& request) -> LocalHttpServer::Response {
                const auto body = nlohmann::json::parse(request.body.toStdString());
                // Only the translation request names its first document linijki.json; any other
                // body gets askReply.
                const bool translation = body["documents"][0]["name"] == "linijki.json";
                return {200, translation ? translationReply : askReply};
            });
    }

    AppRun run() {
        return runApp({QStringLiteral("--aitest"), QStringLiteral("--micprobe")},
            {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"});
    }
};

TEST_F(AITestCommand, PrintsTheAnswerAndTheTranslation) {
    storeToken(QStringLiteral("tok"));
    // The ask reply has spaces around its text and the output shows it trimmed. The translation
    // reply wraps the array in other words, and only the array is printed.
    answer(R"({"text": " Marek chciał większego przycisku. "})",
        R"({"text": "Proszę: [\"Hello, Marek here.\", \"The button is too small.\"]"})");
    const auto result = run();
    EXPECT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    EXPECT_EQ(QString::fromUtf8(result.standardOutput),
        "ZAPYTAJ: Marek chciał większego przycisku.\n"
        "TŁUMACZENIE: [\"Hello, Marek here.\", \"The button is too small.\"]\n");

    ASSERT_EQ(server.requests().size(), 2);
    const auto ask = nlohmann::json::parse(server.requests()[0].body.toStdString());
    EXPECT_EQ(ask["task"], "Pytanie: czego chciał Marek?");
    EXPECT_EQ(ask["effort"], "low");
    EXPECT_EQ(ask["documents"][0]["name"], "Materiał 1 — Telefon od Marka");
    const auto translation = nlohmann::json::parse(server.requests()[1].body.toStdString());
    // The Polish lines travel as a JSON array inside the document's text and are compared parsed,
    // so spacing does not matter.
    EXPECT_EQ(nlohmann::json::parse(translation["documents"][0]["text"].get<std::string>()),
        nlohmann::json::parse(R"(["Dzień dobry, tu Marek.", "Przycisk jest za mały."])"));
}

TEST_F(AITestCommand, FailuresPrintOneLineAndStillEndWithStatus0) {
    const struct {
        bool signedIn;
        QByteArray askReply;
        QByteArray translationReply;
        QString output;
        qsizetype requests;
    } cases[] = {
        // The messages follow the system's language, as the child's do.
        {false, {}, {}, "BŁĄD: " + L("Zaloguj się do konta Vessamoor, żeby korzystać z AI.") + "\n",
            0},
        {true, "nie json", {}, "BŁĄD: " + L("Serwer AI: {} {}", {"200", "nie json"}) + "\n", 1},
        {true, R"({"text": "Ok."})", R"({"text": "Nie umiem."})",
            "ZAPYTAJ: Ok.\nTŁUMACZENIE: [\"(błąd) Nie umiem.\"]\n", 2},
    };
    // Requests pile up on the same server across cases, so each case counts only what it added.
    // The signed-out case comes first, before any storeToken call in this test. An unreadable ask
    // reply makes one request and no translation.
    for (const auto& c : cases) {
        const auto before = server.requests().size();
        if (c.signedIn)
            storeToken(QStringLiteral("tok"));
        answer(c.askReply, c.translationReply);
        const auto result = run();
        EXPECT_EQ(result.exitCode, 0) << c.output.toStdString();
        EXPECT_EQ(QString::fromUtf8(result.standardOutput), c.output);
        EXPECT_EQ(server.requests().size() - before, c.requests) << c.output.toStdString();
    }
}

} // namespace
