/*
 * Drives FigmaPicker, the controller that turns a pasted Figma link into a team's folders, a
 * folder's files or a single file, and FigmaPickerSheet, the view built on it, against
 * FigmaStandIn and the system keyring. SetUp stores a token, pins two files to the topic (one
 * inside folder 77, one in no served folder) and routes the team, folder, file and refused-folder
 * replies. Tests await the picker's coroutines with QCoro::waitFor, then check its lists, ticks
 * and error, or the sheet's titles and rows derived from them. TearDown clears both keyring
 * entries so none carries into the next test.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <QCoro/QCoroTask>

#include "appstate/app_state.h"
#include "figma_stand_in.h"
#include "integrations/figma_picker.h"
#include "integrations/keychain.h"
#include "integrations/views/figma_picker_sheet.h"
#include "integrations/views/figma_token_entry.h"
#include "library/config_store.h"
#include "look/ghost_button.h"
#include "look/link_button.h"
#include "support/eventually.h"
#include "support/interface_language.h"
#include "support/library_fixture.h"
#include "support/snapshot.h"

using namespace LibraryFixture;

namespace {

const QString kProject = QStringLiteral("strona");
const QString kToken = QStringLiteral("figd_dobry");
const QString kFolderLink
    = QStringLiteral("https://www.figma.com/files/team/555/project/77/Strona");
const QString kTeamLink = QStringLiteral("https://www.figma.com/files/team/555/Studio");
const QString kFileLink = QStringLiteral("https://www.figma.com/design/KeyOne/Ekrany");

QByteArray json(const nlohmann::json& value) {
    return QByteArray::fromStdString(value.dump());
}

QStringList keysOf(const QList<FigmaLink>& files) {
    QStringList keys;
    for (const auto& file : files)
        keys.append(file.key);
    return keys;
}

QStringList sorted(const QSet<QString>& keys) {
    auto list = keys.values();
    list.sort();
    return list;
}

class FigmaPickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Snapshot::useTheme();
        // The account label is cleared so a new AppState starts without a known account; tests
        // that need the picker face store it again and build a fresh AppState.
        Keychain::remove(FigmaAPI::accountLabelAccount);
        // Failing here means the keyring itself refused the write, so the picker tests cannot run
        // at all.
        ASSERT_TRUE(Keychain::set(kToken, FigmaAPI::tokenAccount)) << "is the keyring running?";
        auto topic = project(kProject, QStringLiteral("Strona WWW"));
        // One pin is in the folder below, one is not.
        topic.figmaFiles = QList<FigmaLink>{{QStringLiteral("KeyTwo"), QStringLiteral("Sklep")},
            {QStringLiteral("Elsewhere"), QStringLiteral("Stary plik")}};
        writeConfig(configWith({topic}));
        // The third entry has no key; the cases expect only KeyOne and KeyTwo, so keyless files
        // are skipped.
        figma.server.route("GET", QStringLiteral("/v1/projects/77/files"),
            {200,
                json({{"name", "Strona 2024"},
                    {"files",
                        {{{"key", "KeyOne"}, {"name", "Ekrany główne"}},
                            {{"key", "KeyTwo"}, {"name", "Sklep"}}, {{"name", "bez klucza"}}}}})});
        figma.server.route("GET", QStringLiteral("/v1/projects/78/files"),
            {200,
                json({{"name", "Archiwum"}, {"files", {{{"key", "KeyOld"}, {"name", "Stare"}}}}})});
        // Folder ids arrive once as a number and once as a string; both must come out as the text
        // "77" and "78".
        figma.server.route("GET", QStringLiteral("/v1/teams/555/projects"),
            {200,
                json({{"name", "Studio"},
                    {"projects",
                        {{{"id", 77}, {"name", "Strona 2024"}},
                            {{"id", "78"}, {"name", "Archiwum"}}}}})});
        figma.server.route(
            "GET", QStringLiteral("/v1/files/KeyOne"), {200, json({{"name", "Ekrany główne"}})});
        // A refused folder, used to check that the API's status and err text reach the picker's
        // error.
        figma.server.route("GET", QStringLiteral("/v1/projects/99/files"),
            {403, json({{"status", 403}, {"err", "Forbidden"}})});
        state = std::make_unique<AppState>();
        // Shared picker for tests that need no fresh one; it is built from state, so it must come
        // after it.
        picker = FigmaPicker::create(*state, kProject);
    }
    void TearDown() override {
        Keychain::remove(FigmaAPI::tokenAccount);
        Keychain::remove(FigmaAPI::accountLabelAccount);
    }

    FigmaStandIn figma;
    std::unique_ptr<AppState> state;
    std::shared_ptr<FigmaPicker> picker;
};

TEST_F(FigmaPickerTest, LinksResolveIntoFilesOrFolders) {
    struct Case {
        const char* name;
        QString link;
        QStringList files;
        std::optional<QString> folderName;
        QStringList folders;
        std::optional<QString> teamName;
        QStringList selected;
        std::optional<QString> error;
    };
    // Sorted pins of the topic: every case but the single file leaves the ticks exactly as begin()
    // set them.
    const QStringList pinned{QStringLiteral("Elsewhere"), QStringLiteral("KeyTwo")};
    // In the single-file case folderName is "link" and the file's key joins the ticks; a blank or
    // refused link sets only the error and lists nothing.
    const QList<Case> cases{
        {"folder: its files, the pinned one ticked", kFolderLink, {"KeyOne", "KeyTwo"},
            QStringLiteral("Strona 2024"), {}, std::nullopt, pinned, std::nullopt},
        {"team: its folders, number ids as text", kTeamLink, {}, std::nullopt, {"77", "78"},
            QStringLiteral("Studio"), pinned, std::nullopt},
        {"single file: listed and ticked", kFileLink, {"KeyOne"}, QStringLiteral("link"), {},
            std::nullopt, {"Elsewhere", "KeyOne", "KeyTwo"}, std::nullopt},
        {"blanks: not a link", QStringLiteral("   "), {}, std::nullopt, {}, std::nullopt, pinned,
            QStringLiteral("Nie rozpoznaję linku do pliku Figmy.")},
        {"refused folder", QStringLiteral("https://www.figma.com/files/project/99/X"), {},
            std::nullopt, {}, std::nullopt, pinned, QStringLiteral("Figma API: 403 Forbidden")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh picker per case keeps lists and ticks of an earlier case out; begin() ticks the
        // topic's pins before the lookup.
        auto fresh = FigmaPicker::create(*state, kProject);
        fresh->begin();
        QCoro::waitFor(fresh->resolve(c.link));
        // Once the awaited lookup returns, the picker is no longer busy, whether it succeeded or
        // failed.
        EXPECT_FALSE(fresh->busy());
        EXPECT_EQ(keysOf(fresh->files()), c.files);
        EXPECT_EQ(fresh->folderName(), c.folderName);
        QStringList folderIds;
        for (const auto& folder : fresh->folders())
            folderIds.append(folder.id);
        EXPECT_EQ(folderIds, c.folders);
        EXPECT_EQ(fresh->teamName(), c.teamName);
        EXPECT_EQ(sorted(fresh->selected()), c.selected);
        EXPECT_EQ(fresh->error(), c.error);
    }
}

TEST_F(FigmaPickerTest, AFailedLookupKeepsTheListsAndANewOneClearsTheError) {
    QCoro::waitFor(picker->resolve(kTeamLink));
    // An unrecognised link sets the error but keeps the team's two folders from the previous
    // lookup.
    QCoro::waitFor(picker->resolve(QStringLiteral("https://example.com/nic")));
    EXPECT_EQ(picker->folders().size(), 2);
    EXPECT_EQ(picker->error(), QStringLiteral("Nie rozpoznaję linku do pliku Figmy."));

    // Opening a folder from the team's list clears the error, swaps the folder list for the
    // folder's files and keeps the team name for the breadcrumb.
    QCoro::waitFor(picker->openFolder(QStringLiteral("77")));
    EXPECT_EQ(picker->error(), std::nullopt);
    EXPECT_TRUE(picker->folders().isEmpty()) << "opening a folder replaces the team's list";
    EXPECT_EQ(picker->teamName(), QStringLiteral("Studio"));
    EXPECT_EQ(picker->folderName(), QStringLiteral("Strona 2024"));

    // Without a token the lookup stops before any request, as the zero count shows, and the files
    // of folder 77 stay listed.
    Keychain::remove(FigmaAPI::tokenAccount);
    QCoro::waitFor(picker->openFolder(QStringLiteral("78")));
    EXPECT_EQ(
        picker->error(), QStringLiteral("Figma nie jest połączona (Ustawienia → Połączenia)."));
    EXPECT_EQ(keysOf(picker->files()), (QStringList{"KeyOne", "KeyTwo"}));
    EXPECT_EQ(figma.server.requests(QStringLiteral("/v1/projects/78/files")).size(), 0);
}

TEST_F(FigmaPickerTest, OfOverlappingFolderLookupsTheLaterOneWins) {
    // Re-routing 77 with a trailing 400 makes its reply come after 78's, as the test relies on;
    // its different content would show if a stale reply were written.
    figma.server.route("GET", QStringLiteral("/v1/projects/77/files"),
        {200, json({{"name", "Wolny"}, {"files", {{{"key", "Slow"}, {"name", "Wolny"}}}}}), {}, {},
            400});
    // Both lookups start before either is awaited, so they overlap and the picker must drop the
    // earlier one's result.
    auto first = picker->openFolder(QStringLiteral("77"));
    auto second = picker->openFolder(QStringLiteral("78"));
    QCoro::waitFor(second);
    EXPECT_FALSE(picker->busy());
    EXPECT_EQ(keysOf(picker->files()), QStringList{QStringLiteral("KeyOld")});
    QCoro::waitFor(first);
    EXPECT_EQ(keysOf(picker->files()), QStringList{QStringLiteral("KeyOld")})
        << "the earlier lookup's late reply is dropped";
    EXPECT_EQ(picker->folderName(), QStringLiteral("Archiwum"));
}

TEST_F(FigmaPickerTest, TicksAndThePinOfListedFilesOnly) {
    // begin() ticks every pin, including Elsewhere, which no lookup here lists.
    picker->begin();
    EXPECT_EQ(picker->selected().size(), 2) << "pins start ticked, also those not listed";
    QCoro::waitFor(picker->resolve(kFolderLink));
    // KeyTwo is ticked as a pin but KeyOne is not, so not all listed files are ticked and
    // toggleAll ticks them all.
    EXPECT_FALSE(picker->allTicked());
    picker->toggleAll();
    EXPECT_EQ(sorted(picker->selected()), (QStringList{"KeyOne", "KeyTwo"}))
        << "ticks outside the list are dropped";
    picker->toggleAll();
    EXPECT_TRUE(picker->selected().isEmpty());
    picker->setTicked(QStringLiteral("KeyOne"), true);
    // Elsewhere is ticked though not listed, to show pinAndFetch adds only listed files.
    picker->setTicked(QStringLiteral("Elsewhere"), true);

    // KeyTwo stays pinned though unticked, Elsewhere stays only because it was already pinned, and
    // KeyOne is appended after them: pinning only adds.
    picker->pinAndFetch();
    const auto pins = state->project(kProject)->linkedFigmaFiles();
    EXPECT_EQ(keysOf(pins), (QStringList{"KeyTwo", "Elsewhere", "KeyOne"}))
        << "only the listed ticked file is added; nothing is unpinned";
    EXPECT_EQ(ConfigStore::load().projects.first().figmaFiles, pins);
    EXPECT_TRUE(state->integrations.figmaSyncing.contains(kProject)) << "the fetch started";
    // The fetch runs asynchronously after pinAndFetch returns; the test waits up to 10 s for
    // syncing to end.
    EXPECT_EVENTUALLY(!state->integrations.figmaSyncing.contains(kProject), 10000);
}

TEST_F(FigmaPickerTest, ALateReplyReachesOnlyTheControllerOfAClosedSheet) {
    // With an account label stored, a new AppState counts as connected and the sheet opens on the
    // picker face instead of the token step.
    Keychain::set(QStringLiteral("ola@example.com"), FigmaAPI::accountLabelAccount);
    state = std::make_unique<AppState>();
    figma.server.route("GET", QStringLiteral("/v1/projects/77/files"),
        {200, json({{"name", "Późny"}, {"files", nlohmann::json::array()}}), {}, {}, 300});
    std::weak_ptr<FigmaPicker> controller;
    {
        FigmaPickerSheet sheet(*state, kProject, [] {});
        ASSERT_NE(sheet.face(), nullptr);
        // A weak reference observes the controller's lifetime without extending it.
        controller = sheet.picker().weak_from_this();
        sheet.face()->linkField()->setText(kFolderLink);
        QTest::mouseClick(sheet.face()->lookupButton(), Qt::LeftButton);
        EXPECT_TRUE(sheet.picker().busy());
    }
    // After the sheet's scope ends, only the pending lookup holds the controller; once its late
    // reply is handled the last owner goes and the controller is freed.
    EXPECT_FALSE(controller.expired()) << "the lookup keeps its controller";
    EXPECT_EVENTUALLY(controller.expired(), 5000);
}

// Open while the interface language changes, in either direction, the picker speaks the new
// one and keeps the files listed, their ticks and a link pasted but not looked up yet.
TEST_F(FigmaPickerTest, TheSheetFollowsTheInterfaceLanguageAndKeepsItsTicks) {
    Keychain::set(QStringLiteral("ola@example.com"), FigmaAPI::accountLabelAccount);
    state = std::make_unique<AppState>();
    FigmaPickerSheet sheet(*state, kProject, [] {});
    ASSERT_NE(sheet.face(), nullptr);
    // A listed folder and an extra tick give state that each language change must carry over.
    QCoro::waitFor(sheet.picker().resolve(kFolderLink));
    sheet.picker().setTicked(QStringLiteral("KeyOne"), true);
    // Typed but not looked up: the link field's text must survive each language change.
    QTest::keyClicks(sheet.face()->linkField(), QStringLiteral("figma.com/files/team/555"));
    for (const bool polish : {false, true}) {
        SCOPED_TRACE(polish ? "Polish" : "English");
        // English first, so the second pass also proves the switch back to Polish.
        chooseInterfaceLanguage(*state, polish);
        // The face is fetched again each pass because the language change may rebuild it.
        const auto* face = sheet.face();
        ASSERT_TRUE(face);
        EXPECT_EQ(face->lookupButton()->title(), said(polish, "Dalej", "Next"));
        EXPECT_EQ(face->cancelButton()->title(), said(polish, "Anuluj", "Cancel"));
        EXPECT_EQ(face->filesCaption()->text(),
            said(polish, "Pliki w „Strona 2024”", "Files in “Strona 2024”"));
        // Three counts the two pins plus KeyOne ticked above.
        EXPECT_EQ(face->mainButton()->title(),
            said(polish, "Połącz i pobierz ekrany (3)", "Connect and fetch screens (3)"));
        EXPECT_EQ(face->fileList()->count(), 2);
        EXPECT_EQ(face->linkField()->text(), QStringLiteral("figma.com/files/team/555"));
    }
    EXPECT_EQ(sorted(sheet.picker().selected()), (QStringList{"Elsewhere", "KeyOne", "KeyTwo"}));
}

TEST_F(FigmaPickerTest, TheSheetConnectsThenPinsAndFetches) {
    // Without a token the sheet opens on the token step; /v1/me answers the connect call.
    Keychain::remove(FigmaAPI::tokenAccount);
    figma.server.route("GET", QStringLiteral("/v1/me"), {200, R"({"email": "ola@example.com"})"});
    int closes = 0;
    FigmaPickerSheet sheet(*state, kProject, [&] { ++closes; });
    ASSERT_NE(sheet.tokenStep(), nullptr);
    EXPECT_EQ(Snapshot::grab(&sheet).width(), 560);
    // The trailing newline of a pasted token must not stop the connect.
    sheet.tokenStep()->tokenField()->setText(kToken + u'\n');
    QTest::mouseClick(sheet.tokenStep()->connectButton(), Qt::LeftButton);
    // Connecting is asynchronous: the face replaces the token step once the account is known, and
    // the sheet stays open.
    ASSERT_EVENTUALLY(sheet.face() != nullptr, 5000);
    EXPECT_EQ(closes, 0);
    auto* face = sheet.face();
    // The sheet keeps its 560 width across the step change.
    EXPECT_EQ(Snapshot::grab(&sheet).width(), 560);

    EXPECT_TRUE(face->mainButton()->isEnabled()) << "the topic's pins count";
    // Before any lookup the count shows only the topic's two pins.
    EXPECT_EQ(face->mainButton()->title(), QStringLiteral("Połącz i pobierz ekrany (2)"));
    face->linkField()->setText(kFolderLink);
    QTest::mouseClick(face->lookupButton(), Qt::LeftButton);
    EXPECT_EVENTUALLY(face->fileList()->count() == 2, 5000);
    EXPECT_EQ(face->filesCaption()->text(), QStringLiteral("Pliki w „Strona 2024”"));
    // Rows follow the folder's file order: KeyOne unticked, KeyTwo ticked because it is pinned.
    EXPECT_EQ(face->fileList()->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(face->fileList()->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(face->toggleAllButton()->title(), QStringLiteral("Zaznacz wszystkie"));
    // Ticking a row feeds back into the picker's selection and the main button's count.
    face->fileList()->item(0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(sheet.picker().selected().contains(QStringLiteral("KeyOne")));
    EXPECT_EQ(face->mainButton()->title(), QStringLiteral("Połącz i pobierz ekrany (3)"));

    QTest::mouseClick(face->mainButton(), Qt::LeftButton);
    // The main button pins, starts the fetch and closes the sheet, calling the close callback
    // once.
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(keysOf(state->project(kProject)->linkedFigmaFiles()),
        (QStringList{"KeyTwo", "Elsewhere", "KeyOne"}));
    EXPECT_EVENTUALLY(!state->integrations.figmaSyncing.contains(kProject), 10000);
}

TEST_F(FigmaPickerTest, Snapshots) {
    Snapshot::Sheet pictures;
    // Each state is made before the language is chosen: a new state applies the configured one.
    AppState disconnected;
    // The label is stored between the two states, so only connected opens on the picker face;
    // disconnected shows the token step though a token is stored.
    Keychain::set(QStringLiteral("ola@example.com"), FigmaAPI::accountLabelAccount);
    AppState connected;
    for (const char* language : {"pl", "en"}) {
        // The chosen language holds for this pass's scope, so every sheet below speaks it.
        InterfaceLanguage chosen(language);
        {
            // The token-step sheet is destroyed before the picker sheet for the same language
            // opens.
            FigmaPickerSheet sheet(disconnected, kProject, [] {});
            pictures.add(QStringLiteral("%1: token step").arg(language), &sheet);
        }
        FigmaPickerSheet sheet(connected, kProject, [] {});
        pictures.add(QStringLiteral("%1: picker").arg(language), &sheet);
        QCoro::waitFor(sheet.picker().resolve(kTeamLink));
        pictures.add(QStringLiteral("%1: team folders").arg(language), &sheet);
        QCoro::waitFor(sheet.picker().resolve(kFolderLink));
        pictures.add(QStringLiteral("%1: folder files").arg(language), &sheet);
        // Captured last: the error shows while the folder's files stay listed from the lookup
        // before.
        QCoro::waitFor(sheet.picker().resolve(QStringLiteral("https://example.com/nic")));
        pictures.add(QStringLiteral("%1: unrecognised link").arg(language), &sheet);
    }
    pictures.save(QStringLiteral("figma_picker_sheet"));
}

} // namespace
