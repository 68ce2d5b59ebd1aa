/*
 * Checks how AppState pins Figma files to a project, unpins them and refuses a fetch. SetUp writes
 * a config in which project "p" still holds a single legacy figmaURL and "q" holds none. Results
 * are read back both from the stored config through ConfigStore::load and from AppState's own
 * project view, so each test confirms the change was saved as well as held in memory. A last test
 * runs without a reachable keyring and checks that connecting then keeps no account.
 */
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include "appstate/app_state.h"
#include "figma_stand_in.h"
#include "library/config_store.h"
#include "support/library_fixture.h"

using namespace LibraryFixture;

namespace {

FigmaLink link(const char* key, const char* name) {
    return {QString::fromUtf8(key), QString::fromUtf8(name)};
}

// Returns an empty list both for an unknown project id and for a project whose figmaFiles is
// unset, so those two cases compare equal.
QList<FigmaLink> storedFiles(const QString& projectId) {
    for (const auto& project : ConfigStore::load().projects)
        if (project.id == projectId)
            return project.figmaFiles.value_or(QList<FigmaLink>());
    return {};
}

class FigmaLinking : public ::testing::Test {
protected:
    void SetUp() override {
        auto legacy = project("p", "Projekt");
        // The legacy URL holds key OLD1; the tests expect it to become the first pin under a
        // default name, not under the URL's last segment.
        legacy.figmaURL = QStringLiteral("https://www.figma.com/design/OLD1/Stary");
        writeConfig(configWith({legacy, project("q", "Inny")}));
        state = std::make_unique<AppState>();
    }
    std::unique_ptr<AppState> state;
};

TEST_F(FigmaLinking, LinkingCarriesTheLegacyLinkOverAndPinsEachKeyOnce) {
    state->linkFigmaFiles({link("A", "Aplikacja"), link("OLD1", "nowa nazwa"), link("A", "druga"),
                              link("B", "Baner")},
        QStringLiteral("p"));
    // Traced: OLD1 comes first from the legacy URL and keeps its default name over the incoming
    // one; the second A is dropped as a duplicate, so A keeps its first name; B is appended last.
    const QList<FigmaLink> expected{
        link("OLD1", "Plik z Figmy"), link("A", "Aplikacja"), link("B", "Baner")};
    EXPECT_EQ(storedFiles(QStringLiteral("p")), expected);
    EXPECT_FALSE(ConfigStore::load().projects.first().figmaURL.has_value());
    EXPECT_EQ(state->project(QStringLiteral("p"))->linkedFigmaFiles(), expected);

    // An unknown project id changes nothing; q's list staying empty shows the files did not land
    // on another project.
    state->linkFigmaFiles({link("C", "Cennik")}, QStringLiteral("nie-ma"));
    EXPECT_EQ(storedFiles(QStringLiteral("q")), QList<FigmaLink>());
}

TEST_F(FigmaLinking, UnlinkingRemovesTheKeyAndStoresTheListEvenWhenNothingMatched) {
    // Even when no pin matches, the legacy link is moved into the list and the URL cleared, so the
    // call still rewrites the project.
    state->unlinkFigmaFile(QStringLiteral("nie-przypiety"), QStringLiteral("p"));
    EXPECT_EQ(storedFiles(QStringLiteral("p")), QList<FigmaLink>{link("OLD1", "Plik z Figmy")});
    EXPECT_FALSE(ConfigStore::load().projects.first().figmaURL.has_value());

    state->linkFigmaFiles({link("A", "Aplikacja")}, QStringLiteral("p"));
    state->unlinkFigmaFile(QStringLiteral("OLD1"), QStringLiteral("p"));
    EXPECT_EQ(storedFiles(QStringLiteral("p")), QList<FigmaLink>{link("A", "Aplikacja")});
    state->unlinkFigmaFile(QStringLiteral("A"), QStringLiteral("p"));
    EXPECT_TRUE(state->project(QStringLiteral("p"))->linkedFigmaFiles().isEmpty());
}

TEST_F(FigmaLinking, FetchRefusalsLeaveTheirMessage) {
    QStringList changes;
    QObject::connect(
        state.get(), &AppState::figmaChanged, [&] { changes.append(QStringLiteral("x")); });
    // An unknown project sets no message and, as the count below shows, emits no figmaChanged.
    state->syncFigma(QStringLiteral("nie-ma"));
    EXPECT_TRUE(state->integrations.figmaMessage.isEmpty());

    state->syncFigma(QStringLiteral("q"));
    EXPECT_EQ(state->integrations.figmaMessage.value(QStringLiteral("q")),
        QStringLiteral("Ten temat nie ma przypiętych plików z Figmy (Ustawienia tematu → Figma)."));
    EXPECT_TRUE(state->integrations.figmaSyncing.isEmpty());
    // One change for both calls: only the refusal for q emitted figmaChanged, and it left nothing
    // marked as syncing.
    EXPECT_EQ(changes.size(), 1);
}

// Without a Secret Service the token cannot be kept: the connection says so and stays off.
TEST(FigmaConnect, AKeyringThatCannotStoreLeavesFigmaDisconnected) {
    // Pointing the session bus at a missing socket leaves no Secret Service to hold the token,
    // while /v1/me below still accepts it.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vessamoor-test-bus");
    writeConfig(configWith({}));
    FigmaStandIn figma;
    figma.server.route("GET", QStringLiteral("/v1/me"), {200, R"({"email": "ola@example.com"})"});
    AppState state;
    const auto error = QCoro::waitFor(state.connectFigma(QStringLiteral("figd_dobry")));
    EXPECT_EQ(error, QStringLiteral("Nie udało się zapisać tokenu Figmy w pęku kluczy systemu."));
    EXPECT_FALSE(state.integrations.figmaAccount.has_value());
}

} // namespace
