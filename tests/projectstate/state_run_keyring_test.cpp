#include <gtest/gtest.h>

#include <memory>

#include <QTest>

#include <nlohmann/json.hpp>

#include "appstate/app_state.h"
#include "processing/pipeline_runner.h"
#include "projectstate/state_store.h"
#include "state_fixture.h"
#include "support/library_fixture.h"
#include "support/product_server.h"
#include "support/stand_in_programs.h"

using namespace LibraryFixture;
using namespace StateFixture;

namespace {

// Builds the reply body as a JSON object whose text field holds the model's answer; dump escapes
// the quotes and newlines inside that answer.
QByteArray completion(const QString& text) {
    return QByteArray::fromStdString(nlohmann::json{{"text", text.toStdString()}}.dump());
}

// The server route of the update run, against a stand-in product server.
class ServerStateRun : public ProductServerTest {
protected:
    // Item a is done and titled Oferta, so it qualifies for the run, and the stored dom.json
    // becomes the request's first document.
    void SetUp() override {
        ProductServerTest::SetUp();
        writeDomLibrary(QStringLiteral("cloud"));
        writeItem(QStringLiteral("a"), kDom, std::nullopt, at(12),
            [](SessionMeta& meta) { meta.title = QStringLiteral("Oferta"); });
        writeStatus(QStringLiteral("a"), "done");
        writeStateFile(QStringLiteral("dom.json"), R"({"summary":"stary"})");
        state = std::make_unique<AppState>();
        state->resources().setPath(StandInPrograms::resourceFolder());
    }

    void answerWith(int status, const QByteArray& body) {
        server.route("POST", QStringLiteral("/v1/complete"), {status, body});
    }

    // The queued path writes the queue file first, since the run takes its ids from it; the
    // rebuild path leaves the queue alone. Both then wait up to 10 s until no project is running.
    void run(bool rebuild = false) {
        if (rebuild) {
            state->rebuildState(kDom);
        } else {
            StateStore::save(QStringList{"a"}, *StateStore::queueURL(kDom));
            state->runQueuedIfIdle(kDom);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return state->projectStates.running.isEmpty(); }, 10000));
    }

    nlohmann::json lastRequest() const {
        return nlohmann::json::parse(server.requests().last().body.toStdString());
    }

    std::unique_ptr<AppState> state;
};

// Prose comes before and after the object, yet the run finds it, records a as its basis, saves the
// same proposal to disk and leaves no temporary file.
TEST_F(ServerStateRun, ProseAroundTheObjectStillGivesTheProposal) {
    storeToken(QStringLiteral("tok"));
    answerWith(200,
        completion(
            QStringLiteral("Oto propozycja:\n{\"state\":{\"summary\":\"nowy\"}}\nDaj znać.")));
    run();

    ASSERT_TRUE(state->projectStates.proposals.contains(kDom));
    const auto proposal = state->projectStates.proposals.value(kDom);
    EXPECT_EQ(proposal.state.summary, QStringLiteral("nowy"));
    EXPECT_EQ(proposal.basedOn, QStringList{"a"});
    EXPECT_EQ(StateStore::loadProposal(kDom), proposal);
    EXPECT_FALSE(stateFileExists(QStringLiteral("dom.proposal.tmp.json")));

    const auto request = lastRequest();
    EXPECT_EQ(request["task"], "Zwróć obiekt JSON z propozycją zmian stanu tematu.");
    EXPECT_EQ(request["effort"], "high");
    const auto instructions = QString::fromStdString(request["instructions"].get<std::string>());
    EXPECT_TRUE(instructions.endsWith(QStringLiteral(
        "\n\nTRYB SERWEROWY: nie masz narzędzi do plików. Obecny stan i materiały są dołączone "
        "jako dokumenty\n(tam, gdzie instrukcje podają ścieżki — korzystaj z dołączonej treści). "
        "Zamiast zapisywać plik wynikowy,\nzwróć WYŁĄCZNIE jego zawartość: jeden poprawny obiekt "
        "JSON, bez ``` i bez komentarzy.")));
    // The current state goes first, exactly as stored, then item a, named with its id and title.
    ASSERT_EQ(request["documents"].size(), 2u);
    EXPECT_EQ(request["documents"][0]["name"], "Obecny stan tematu (JSON)");
    EXPECT_EQ(request["documents"][0]["text"], R"({"summary":"stary"})");
    EXPECT_EQ(request["documents"][1]["name"], "Materiał a — Oferta");
}

// A rebuild leaves the stored state out: only the item is attached, and the instructions carry the
// rebuild note.
TEST_F(ServerStateRun, RebuildSendsNoStateDocument) {
    storeToken(QStringLiteral("tok"));
    answerWith(200, completion(QStringLiteral(R"({"state":{}})")));
    run(true);
    const auto request = lastRequest();
    ASSERT_EQ(request["documents"].size(), 1u);
    EXPECT_EQ(request["documents"][0]["name"], "Materiał a — Oferta");
    EXPECT_TRUE(QString::fromStdString(request["instructions"].get<std::string>())
                    .contains(QStringLiteral("(budujemy od zera — pomiń poprzedni stan)")));
}

// Status 0 marks answers that arrive but can't be used. One is prose with no object; the other is
// an object followed by a stray closing brace, which counts as a bad format rather than as prose
// around the object.
TEST_F(ServerStateRun, FailuresShowTheirErrorAndRequeue) {
    const struct {
        const char* name;
        bool signedIn;
        int status;
        QByteArray body;
        const char* error;
    } cases[] = {
        {"not signed in", false, 200, {}, "Zaloguj się do konta Vessamoor, żeby korzystać z AI."},
        {"server error", true, 500, "awaria", "Serwer AI: 500 awaria"},
        {"no object", true, 200, completion(QStringLiteral("Nie umiem.")),
            "Serwer AI: 0 zła odpowiedź"},
        {"stray brace after the object", true, 200,
            completion(QStringLiteral(R"({"state":{}} i jeszcze })")), "Serwer AI: 0 zły format"},
    };
    // The not-signed-in case comes first, so no earlier iteration has stored a token.
    for (const auto& c : cases) {
        if (c.signedIn)
            storeToken(QStringLiteral("tok"));
        answerWith(c.status, c.body);
        run();
        EXPECT_EQ(state->projectStates.errors.value(kDom), QString::fromUtf8(c.error)) << c.name;
        EXPECT_EQ(StateStore::loadQueue(kDom), QStringList{"a"}) << c.name;
        EXPECT_EQ(state->projectStates.queueCounts.value(kDom), 1) << c.name;
        EXPECT_FALSE(state->projectStates.proposals.contains(kDom)) << c.name;
    }
}

} // namespace
