/*
 * Integration tests for AppState's Figma connection and per-project sync. They run against a local
 * FigmaStandIn server, and the token lives in the real keyring. FigmaKeyring clears the token and
 * account-label entries around every test. FigmaSync also stores a token. Its pin() writes a
 * config whose project lists the Figma files and then builds a fresh AppState. Its sync() starts
 * syncFigma and waits until the project drops out of figmaSyncing. Each test checks the outcome
 * through the item folders on disk, their SessionMeta records, the project's groups as saved by
 * ConfigStore and the per-project message.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>

#include <QCoro/QCoroTask>

#include "appstate/app_state.h"
#include "figma_stand_in.h"
#include "integrations/keychain.h"
#include "library/config_store.h"
#include "library/paths.h"
#include "support/library_fixture.h"
#include "support/test_home.h"

using namespace LibraryFixture;

namespace {

// Eleven characters, but item folders use only the first eight, as in "figma-AbCdEfGh-1-11" for
// node "1:11". The twin-key test depends on this.
const QString kKey = QStringLiteral("AbCdEfGhIjK");
const QString kToken = QStringLiteral("figd_dobry");
// The same id names the project in the config and keys figmaSyncing and figmaMessage.
const QString kProject = QStringLiteral("p");

// Builds the absolute path of an item folder under the library's sessions path. It does not check
// that the folder exists.
QString folderOf(const QString& name) {
    return Paths::sessions() + u'/' + name;
}

std::optional<SessionMeta> metaOf(const QString& folder) {
    return SessionMeta::load(folderOf(folder));
}

// Returns empty bytes when the first screen cannot be opened, so a comparison with an expected PNG
// fails instead of throwing.
QByteArray imageOf(const QString& folder) {
    QFile file(folderOf(folder) + QStringLiteral("/screens/001.png"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lists files as well as folders, sorted by name, so the stray folder in the twin-key test counts
// too.
QStringList folders() {
    return QDir(Paths::sessions()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

// Reloads the saved config on every call, so it sees what the sync persisted. It searches only the
// first project, which is the only one pin() writes. A project without groups gives nullopt.
std::optional<ItemGroup> groupNamed(const QString& name) {
    for (const auto& group :
        ConfigStore::load().projects.first().groups.value_or(QList<ItemGroup>()))
        if (group.name == name)
            return group;
    return std::nullopt;
}

class FigmaKeyring : public ::testing::Test {
protected:
    // Clearing in SetUp as well as TearDown means entries left by an aborted earlier run cannot
    // change the outcome.
    void SetUp() override {
        Keychain::remove(FigmaAPI::tokenAccount);
        Keychain::remove(FigmaAPI::accountLabelAccount);
    }
    void TearDown() override {
        Keychain::remove(FigmaAPI::tokenAccount);
        Keychain::remove(FigmaAPI::accountLabelAccount);
    }
    FigmaStandIn figma;
};

class FigmaSync : public FigmaKeyring {
protected:
    void SetUp() override {
        FigmaKeyring::SetUp();
        // The token must be present before any AppState is built. If the keyring cannot store it,
        // the test stops here with a hint.
        ASSERT_TRUE(Keychain::set(kToken, FigmaAPI::tokenAccount)) << "is the keyring running?";
    }
    // The config is written before AppState is constructed, so the new state sees the pinned
    // files. Calling pin again would replace the state, so each test calls it once.
    void pin(const QList<FigmaLink>& files) {
        auto topic = project(kProject, QStringLiteral("Projekt"));
        topic.figmaFiles = files;
        writeConfig(configWith({topic}));
        state = std::make_unique<AppState>();
    }
    // Waits up to 20 s. syncFigma returns at once, and the work ends when the project leaves
    // figmaSyncing.
    void sync() {
        state->syncFigma(kProject);
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return !state->integrations.figmaSyncing.contains(kProject); }, 20000));
    }
    // Gives an empty string while no message has been published for the project.
    QString message() const { return state->integrations.figmaMessage.value(kProject); }

    std::unique_ptr<AppState> state;
};

// The first attempt is refused with 403. connectFigma returns the error text as "Figma API:
// <status> <err>" and stores nothing in the keyring or the state. It also emits no
// accountsChanged.
TEST_F(FigmaKeyring, ConnectStoresTokenAndLabelOnlyWhenFigmaAcceptsIt) {
    writeConfig(configWith({}));
    AppState state;
    int announced = 0;
    QObject::connect(&state, &AppState::accountsChanged, [&] { ++announced; });

    figma.server.route(
        "GET", QStringLiteral("/v1/me"), {403, R"({"status": 403, "err": "Invalid token"})"});
    EXPECT_EQ(QCoro::waitFor(state.connectFigma(QStringLiteral("figd_zly"))),
        QStringLiteral("Figma API: 403 Invalid token"));
    EXPECT_FALSE(Keychain::get(FigmaAPI::tokenAccount).has_value());
    EXPECT_FALSE(Keychain::get(FigmaAPI::accountLabelAccount).has_value());
    EXPECT_FALSE(state.integrations.figmaAccount.has_value());
    EXPECT_EQ(announced, 0);

    // A 200 reply with a handle counts as success, and success is reported as nullopt.
    figma.server.route("GET", QStringLiteral("/v1/me"), {200, R"({"handle": "ola"})"});
    EXPECT_EQ(QCoro::waitFor(state.connectFigma(kToken)), std::nullopt);
    // The token is sent in the X-Figma-Token header of the /v1/me check.
    EXPECT_EQ(figma.server.requests().last().header("X-Figma-Token"), kToken.toUtf8());
    EXPECT_EQ(Keychain::get(FigmaAPI::tokenAccount), kToken);
    EXPECT_EQ(Keychain::get(FigmaAPI::accountLabelAccount), QStringLiteral("ola"));
    EXPECT_EQ(state.integrations.figmaAccount, QStringLiteral("ola"));
    EXPECT_EQ(announced, 1);
    // A new AppState reads the label back from the keyring.
    EXPECT_EQ(AppState().integrations.figmaAccount, QStringLiteral("ola"))
        << "read back at the next start";
}

// There are 45 frames. Frame 11 is turned into a SECTION, and a GROUP is placed first. The GROUP
// is never rendered, since the first batch starts at "1:1". The SECTION is kept as item 11. Only
// the first 40 eligible nodes are taken, rendered 20 per request, so "1:41" gets no folder.
TEST_F(FigmaSync, FortyFiveFramesGiveFortyItemsInTwoRenderBatches) {
    auto page = FigmaStandIn::framesPage(QStringLiteral("Start"), 45);
    page.children[10].type = QStringLiteral("SECTION");
    page.children.prepend(
        {QStringLiteral("9:9"), QStringLiteral("Grupa"), QStringLiteral("GROUP")});
    figma.addFile(kKey, QStringLiteral("Aplikacja"), {page});
    pin({{kKey, QStringLiteral("Aplikacja")}});
    sync();

    const auto batches = figma.renderRequests(kKey);
    ASSERT_EQ(batches.size(), 2);
    EXPECT_EQ(batches[0].size(), 20);
    EXPECT_EQ(batches[0].first(), QStringLiteral("1:1"));
    EXPECT_EQ(batches[1].size(), 20);
    EXPECT_EQ(batches[1].last(), QStringLiteral("1:40"));
    EXPECT_EQ(folders().size(), 40);
    EXPECT_FALSE(QFileInfo::exists(folderOf(QStringLiteral("figma-AbCdEfGh-1-41"))));
    EXPECT_EQ(message(), QStringLiteral("Pobrano 40 ekranów z 1 pliku."));

    // Each file gets a top-level group named "Figma · " plus the file's name.
    const auto group = groupNamed(QStringLiteral("Figma · Aplikacja"));
    ASSERT_TRUE(group.has_value());
    EXPECT_FALSE(group->parentId.has_value());
    const auto item = state->item(QStringLiteral("figma-AbCdEfGh-1-11"));
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->status, SessionStatus::done);
    EXPECT_EQ(item->dir, folderOf(QStringLiteral("figma-AbCdEfGh-1-11")));
    const auto& meta = item->meta;
    EXPECT_EQ(meta.kind, QStringLiteral("image"));
    EXPECT_EQ(meta.projectId, kProject);
    EXPECT_EQ(meta.projectName, QStringLiteral("Projekt"));
    EXPECT_EQ(meta.groupId, group->id);
    EXPECT_EQ(meta.title, QStringLiteral("Ekran 11"));
    EXPECT_EQ(meta.figmaFile, kKey);
    EXPECT_EQ(meta.figmaNode, QStringLiteral("1:11"));
    EXPECT_EQ(meta.audioFile, QString());
    EXPECT_FALSE(meta.duration.has_value());
    // The generated note names the file and the page. The refresh test shows that this note is not
    // regenerated when the file is later renamed.
    EXPECT_EQ(meta.userNote, QStringLiteral("Ekran z Figmy: Aplikacja / Start"));
    Screenshot screen;
    screen.file = QStringLiteral("screens/001.png");
    screen.app = QStringLiteral("Figma");
    screen.window = QStringLiteral("Start / Ekran 11");
    screen.source = QStringLiteral("added");
    EXPECT_EQ(meta.screens, QList<Screenshot>{screen});
    EXPECT_EQ(imageOf(QStringLiteral("figma-AbCdEfGh-1-11")), FigmaStandIn::png(Qt::red));
    EXPECT_EQ(TestHome::readFile(QStringLiteral("Vessamoor/sessions/figma-AbCdEfGh-1-11/status")),
        "done");

    // Image downloads carry no token. Only calls under /v1/ send X-Figma-Token.
    for (const auto& request : figma.server.requests())
        EXPECT_EQ(request.hasHeader("X-Figma-Token"), request.path.startsWith(u"/v1/"))
            << request.path.toStdString();
}

// The first sync makes three items. Item 2 then gets a user note. Item 3's screens folder is
// replaced by a plain file so that its image cannot be written. The second sync serves four frames
// with the first one renamed, a new file name and blue images.
TEST_F(FigmaSync, ASecondFetchRefreshesInPlaceAndKeepsWhatTheUserChanged) {
    figma.addFile(
        kKey, QStringLiteral("Aplikacja"), {FigmaStandIn::framesPage(QStringLiteral("Start"), 3)});
    pin({{kKey, QStringLiteral("Aplikacja")}});
    sync();
    const auto firstMeta = *metaOf(QStringLiteral("figma-AbCdEfGh-1-1"));
    state->setUserNote(
        QStringLiteral("moja notatka"), *state->item(QStringLiteral("figma-AbCdEfGh-1-2")));
    // An item whose image cannot be replaced is not counted and keeps its record.
    const auto blocked = folderOf(QStringLiteral("figma-AbCdEfGh-1-3"));
    ASSERT_TRUE(QDir(blocked + QStringLiteral("/screens")).removeRecursively());
    TestHome::writeFile(QStringLiteral("Vessamoor/sessions/figma-AbCdEfGh-1-3/screens"), "plik");

    auto page = FigmaStandIn::framesPage(QStringLiteral("Start"), 4);
    page.children[0].name = QStringLiteral("Nowa nazwa");
    figma.addFile(kKey, QStringLiteral("Aplikacja 2"), {page});
    figma.imageColor = Qt::blue;
    sync();

    // Items 1, 2 and 4 are counted. Item 3 fails and is left out of the count, which gives 3.
    EXPECT_EQ(message(), QStringLiteral("Pobrano 3 ekrany z 1 pliku."));
    EXPECT_EQ(state->sessions.size(), 4);
    const auto refreshed = *metaOf(QStringLiteral("figma-AbCdEfGh-1-1"));
    EXPECT_EQ(refreshed.title, QStringLiteral("Nowa nazwa"));
    EXPECT_EQ(refreshed.screens.first().window, QStringLiteral("Start / Nowa nazwa"));
    // A refresh keeps the original start time and group but takes the new frame name for the title
    // and window.
    EXPECT_EQ(refreshed.startedAt, firstMeta.startedAt);
    EXPECT_EQ(refreshed.groupId, firstMeta.groupId) << "a refreshed item stays in its group";
    // The untouched generated note still names "Aplikacja", the file name at the time it was made.
    EXPECT_EQ(refreshed.userNote, QStringLiteral("Ekran z Figmy: Aplikacja / Start"));
    EXPECT_EQ(imageOf(QStringLiteral("figma-AbCdEfGh-1-1")), FigmaStandIn::png(Qt::blue));
    EXPECT_EQ(
        metaOf(QStringLiteral("figma-AbCdEfGh-1-2"))->userNote, QStringLiteral("moja notatka"));
    EXPECT_EQ(metaOf(QStringLiteral("figma-AbCdEfGh-1-3"))->title, QStringLiteral("Ekran 3"));

    // Only the new item 4 goes into a group named after the renamed file.
    const auto renamedGroup = groupNamed(QStringLiteral("Figma · Aplikacja 2"));
    ASSERT_TRUE(renamedGroup.has_value());
    EXPECT_EQ(metaOf(QStringLiteral("figma-AbCdEfGh-1-4"))->groupId, renamedGroup->id);
}

// The message left from an earlier sync is cleared when a new sync starts. Every figmaChanged is
// recorded, with a prefix while the project is still syncing.
TEST_F(FigmaSync, ProgressIsPublishedStepByStepAndASecondStartIsIgnored) {
    figma.addFile(
        kKey, QStringLiteral("Aplikacja"), {FigmaStandIn::framesPage(QStringLiteral("Start"), 2)});
    pin({{kKey, QStringLiteral("Aplikacja")}});
    state->integrations.figmaMessage.insert(kProject, QStringLiteral("poprzedni wynik"));
    QStringList seen;
    QObject::connect(state.get(), &AppState::figmaChanged, [&] {
        seen.append(state->integrations.figmaSyncing.contains(kProject)
                ? QStringLiteral("[w toku] ") + message()
                : message());
    });
    state->syncFigma(kProject);
    // This second call arrives while the first sync is running and must be ignored. The single
    // request for the file proves it.
    state->syncFigma(kProject);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return !state->integrations.figmaSyncing.contains(kProject); }, 20000));

    // The expected order is the cleared start, the render count, one step per downloaded image and
    // the final summary once syncing has ended.
    EXPECT_EQ(seen,
        (QStringList{QStringLiteral("[w toku] "),
            QStringLiteral("[w toku] „Aplikacja”: renderuję 2 ekrany…"),
            QStringLiteral("[w toku] „Aplikacja”: pobrano 1 / 2…"),
            QStringLiteral("[w toku] „Aplikacja”: pobrano 2 / 2…"),
            QStringLiteral("Pobrano 2 ekrany z 1 pliku.")}));
    EXPECT_EQ(figma.server.requests(QStringLiteral("/v1/files/") + kKey).size(), 1);
}

// The second file answers 404. The summary still counts both files and then lists the failure,
// labelled with the file's own name.
TEST_F(FigmaSync, AFailingFileIsListedAfterTheCountAndAMissingTokenStopsTheFetch) {
    figma.addFile(
        kKey, QStringLiteral("Aplikacja"), {FigmaStandIn::framesPage(QStringLiteral("Start"), 2)});
    figma.server.route(
        "GET", QStringLiteral("/v1/files/GONE"), {404, R"({"status": 404, "err": "Not found"})"});
    pin({{kKey, QStringLiteral("Aplikacja")},
        {QStringLiteral("GONE"), QStringLiteral("Zgubiony")}});
    sync();
    EXPECT_EQ(message(),
        QStringLiteral("Pobrano 2 ekrany z 2 plików. Błędy: Zgubiony: Figma API: 404 Not found"));

    // Without a token, syncFigma sets its message before returning, which is why the message is
    // checked without waiting. The project is never marked as syncing, and no request is made.
    Keychain::remove(FigmaAPI::tokenAccount);
    const auto requests = figma.server.requests().size();
    state->syncFigma(kProject);
    EXPECT_EQ(message(), QStringLiteral("Figma nie jest połączona (Ustawienia → Połączenia)."));
    EXPECT_TRUE(state->integrations.figmaSyncing.isEmpty());
    EXPECT_EQ(figma.server.requests().size(), requests);
}

// Seven frames are given render URLs that are missing, use another scheme (file, data, qrc),
// answer 404 with a PNG body, or serve HTML. An eighth frame has a node id with parent-directory
// segments and points at an image that can be downloaded. Only frame 1:1 is filed and counted.
TEST_F(FigmaSync, FramesThatCannotBeFetchedOrFiledSafelyAreSkippedUncounted) {
    auto page = FigmaStandIn::framesPage(QStringLiteral("Start"), 7);
    page.children.append({QStringLiteral("1:8/../../../poza"), QStringLiteral("Ucieczka")});
    figma.addFile(kKey, QStringLiteral("Aplikacja"), {page});
    const auto goodImage = figma.server.url().toString() + QStringLiteral("/img/") + kKey
        + QStringLiteral("/1-1.png");
    figma.server.route(
        "GET", QStringLiteral("/broken.png"), {404, FigmaStandIn::png(Qt::red), "image/png"});
    figma.server.route(
        "GET", QStringLiteral("/page.png"), {200, "<html>nie obraz</html>", "text/html"});
    figma.setRenderUrl(QStringLiteral("1:2"), nullptr);
    figma.setRenderUrl(QStringLiteral("1:3"), "file:///etc/passwd");
    figma.setRenderUrl(QStringLiteral("1:4"),
        ("data:image/png;base64," + FigmaStandIn::png(Qt::red).toBase64()).toStdString());
    figma.setRenderUrl(QStringLiteral("1:5"), "qrc:/icons/image.svg");
    figma.setRenderUrl(
        QStringLiteral("1:6"), (figma.server.url().toString() + "/broken.png").toStdString());
    figma.setRenderUrl(
        QStringLiteral("1:7"), (figma.server.url().toString() + "/page.png").toStdString());
    figma.setRenderUrl(QStringLiteral("1:8/../../../poza"), goodImage.toStdString());
    pin({{kKey, QStringLiteral("Aplikacja")}});
    sync();

    EXPECT_EQ(message(), QStringLiteral("Pobrano 1 ekran z 1 pliku."));
    EXPECT_EQ(folders(), QStringList{QStringLiteral("figma-AbCdEfGh-1-1")});
    // Nothing is written outside the library, even through the escaping node id.
    EXPECT_FALSE(QFileInfo::exists(TestHome::path() + QStringLiteral("/Vessamoor/poza")));
    // The file's group is created even though most frames fail.
    EXPECT_TRUE(groupNamed(QStringLiteral("Figma · Aplikacja")).has_value());
}

// Both keys start with "AbCdEfGh", so their base folder names collide. The base folder for 1:1 is
// already taken by a folder whose record cannot be read. Each clash gets the next free numeric
// suffix. Key 1:1 gets "-2", twin 1:1 gets "-3" and twin 1:2 gets "-2", while key 1:2 keeps the
// plain name.
TEST_F(FigmaSync, KeysSharingTheirStartNeverShareAFolderAndTrashedFramesStayTrashed) {
    const auto twin = QStringLiteral("AbCdEfGhZZZ");
    figma.addFile(
        kKey, QStringLiteral("Aplikacja"), {FigmaStandIn::framesPage(QStringLiteral("Start"), 2)});
    figma.addFile(
        twin, QStringLiteral("Bliźniak"), {FigmaStandIn::framesPage(QStringLiteral("Start"), 2)});
    // A folder of that name that is nobody's item is never written into.
    TestHome::writeFile(
        QStringLiteral("Vessamoor/sessions/figma-AbCdEfGh-1-1/session.json"), "{zepsuty");
    pin({{kKey, QStringLiteral("Aplikacja")}, {twin, QStringLiteral("Bliźniak")}});
    sync();

    const auto fileOf
        = [](const char* folder) { return metaOf(QString::fromUtf8(folder))->figmaFile; };
    EXPECT_EQ(fileOf("figma-AbCdEfGh-1-1-2"), kKey);
    EXPECT_EQ(fileOf("figma-AbCdEfGh-1-2"), kKey);
    EXPECT_EQ(fileOf("figma-AbCdEfGh-1-1-3"), twin);
    EXPECT_EQ(fileOf("figma-AbCdEfGh-1-2-2"), twin);
    EXPECT_EQ(
        TestHome::readFile(QStringLiteral("Vessamoor/sessions/figma-AbCdEfGh-1-1/session.json")),
        "{zepsuty");
    EXPECT_EQ(state->sessions.size(), 4);

    // After the first item of frame 1:2 is trashed, the next sync neither refreshes it nor files
    // it again. Three items are counted, and the trashed one keeps its red image and its trashed
    // flag.
    state->trashItem(*state->item(QStringLiteral("figma-AbCdEfGh-1-2")));
    figma.imageColor = Qt::blue;
    sync();
    EXPECT_EQ(message(), QStringLiteral("Pobrano 3 ekrany z 2 plików."));
    EXPECT_EQ(state->sessions.size(), 3);
    EXPECT_EQ(metaOf(QStringLiteral("figma-AbCdEfGh-1-2"))->trashed, true);
    EXPECT_EQ(imageOf(QStringLiteral("figma-AbCdEfGh-1-2")), FigmaStandIn::png(Qt::red));
    // Four item folders plus the unreadable folder give five.
    EXPECT_EQ(folders().size(), 5) << "no new folder for the trashed frame";
}

} // namespace
