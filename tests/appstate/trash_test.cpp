#include <gtest/gtest.h>

#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>

#include "library/paths.h"
#include "platform/system_trash.h"
#include "platform/xdg_base_dirs.h"
#include "support/library_fixture.h"
#include "support/test_home.h"
#include "tree_library.h"

using LibraryFixture::idsOf;

namespace {

bool inLibrary(const QString& itemId) {
    return QFileInfo(Paths::sessions() + u'/' + itemId).isDir();
}

QString systemTrash() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Trash");
}

bool inSystemTrash(const QString& itemId) {
    return QFileInfo(systemTrash() + QStringLiteral("/files/") + itemId).isDir();
}

using Trash = TreeLibrary;

TEST_F(Trash, ProjectRoundTripKeepsEveryItemInItsGroup) {
    const auto original = *state->project(QStringLiteral("alfa"));
    state->setNav(Nav::project(QStringLiteral("alfa")));
    state->trashProject(QStringLiteral("alfa"));

    EXPECT_FALSE(state->project(QStringLiteral("alfa")));
    EXPECT_EQ(state->nav, Nav::home());
    EXPECT_EQ(idsOf(state->sessions), (QStringList{"i-beta", "i-inbox"}));
    const auto entry = lastEntry();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                    .match(entry.id)
                    .hasMatch())
        << entry.id.toStdString();
    EXPECT_EQ(entry.kind, QStringLiteral("project"));
    EXPECT_EQ(entry.name, QStringLiteral("Alfa"));
    EXPECT_EQ(entry.project, original);
    EXPECT_EQ(entry.itemIds, (QStringList{"i-top", "i-mid", "i-low", "i-loose", "i-stray"}))
        << "i-binned stays in its own entry";
    EXPECT_EQ(stored(QStringLiteral("i-low")).trashed, true);
    EXPECT_EQ(storedConfig(), state->config);

    state->restore(entry);
    EXPECT_EQ(state->project(QStringLiteral("alfa")), original);
    expectFiled({{"i-top", "alfa", "g-top"}, {"i-mid", "alfa", "g-mid"}, {"i-low", "alfa", "g-low"},
                    {"i-loose", "alfa", std::nullopt}},
        "restored");
    EXPECT_FALSE(stored(QStringLiteral("i-low")).trashed.has_value()) << "the key is removed";
    EXPECT_EQ(state->sessions.size(), 7);
    EXPECT_EQ(idsOf(state->trashedItems), QStringList{"i-binned"});
    EXPECT_EQ(state->config.trash->size(), 1);
    EXPECT_EQ(storedConfig(), state->config);
}

TEST_F(Trash, GroupEntryTakesItsSubtree) {
    state->trashGroup(QStringLiteral("g-mid"));
    const auto entry = lastEntry();
    EXPECT_EQ(entry.kind, QStringLiteral("group"));
    EXPECT_EQ(entry.name, QStringLiteral("Środek"));
    EXPECT_EQ(entry.projectId, QStringLiteral("alfa"));
    EXPECT_EQ(entry.groups,
        (QList<ItemGroup>{{"g-mid", "Środek", QStringLiteral("g-top"), std::nullopt},
            {"g-low", "Dół", QStringLiteral("g-mid"), std::nullopt}}));
    EXPECT_EQ(entry.itemIds, (QStringList{"i-mid", "i-low"}));
    EXPECT_EQ(tree("alfa"), (QStringList{"g-top", "g-side"}));
    EXPECT_EQ(idsOf(state->trashedItems), (QStringList{"i-mid", "i-low", "i-binned"}));
}

// Where restored items land, after the changes made between trashing and restoring.
TEST_F(Trash, RestoreRehomesItems) {
    const auto restoreNamed = [this](const char* kind) {
        for (const auto& entry : *state->config.trash) {
            if (entry.kind == QString::fromUtf8(kind) && entry.id != QStringLiteral("BINNED")) {
                state->restore(entry);
                return;
            }
        }
        ADD_FAILURE() << "no " << kind << " entry";
    };
    const auto trash = [this](const char* id) { state->trashItem(item(QString::fromUtf8(id))); };
    const struct {
        const char* name;
        std::function<void()> steps;
        std::vector<Filed> places;
        QStringList trashed;
        QStringList alfa;
    } cases[] = {
        {"item, then its project; the project comes back",
            [&] {
                trash("i-mid");
                state->trashProject(QStringLiteral("alfa"));
                restoreNamed("project");
            },
            {{"i-top", "alfa", "g-top"}}, {"i-mid", "i-binned"},
            {"g-top", "g-mid<g-top", "g-low<g-mid", "g-side"}},
        {"item, then its project; both come back",
            [&] {
                trash("i-mid");
                state->trashProject(QStringLiteral("alfa"));
                restoreNamed("project");
                restoreNamed("item");
            },
            {{"i-mid", "alfa", "g-mid"}}, {"i-binned"},
            {"g-top", "g-mid<g-top", "g-low<g-mid", "g-side"}},
        {"item while its project is in the trash",
            [&] {
                trash("i-mid");
                state->trashProject(QStringLiteral("alfa"));
                restoreNamed("item");
            },
            {{"i-mid", "_inbox", std::nullopt}},
            {"i-top", "i-low", "i-loose", "i-stray", "i-binned"}, {}},
        {"item after its project was deleted for good",
            [&] {
                trash("i-mid");
                state->trashProject(QStringLiteral("alfa"));
                state->deleteForever(entryNamed(QStringLiteral("Alfa")));
                restoreNamed("item");
            },
            {{"i-mid", "_inbox", std::nullopt}}, {"i-binned"}, {}},
        {"inbox item",
            [&] {
                trash("i-inbox");
                restoreNamed("item");
            },
            {{"i-inbox", "_inbox", std::nullopt}}, {"i-binned"},
            {"g-top", "g-mid<g-top", "g-low<g-mid", "g-side"}},
        {"item whose group went meanwhile",
            [&] {
                trash("i-low");
                state->trashGroup(QStringLiteral("g-mid"));
                restoreNamed("item");
            },
            {{"i-low", "alfa", std::nullopt}}, {"i-mid", "i-binned"}, {"g-top", "g-side"}},
        {"group whose parent was dissolved",
            [&] {
                state->trashGroup(QStringLiteral("g-mid"));
                state->dissolveGroup(QStringLiteral("g-top"));
                restoreNamed("group");
            },
            {{"i-mid", "alfa", "g-mid"}, {"i-low", "alfa", "g-low"},
                {"i-top", "alfa", std::nullopt}},
            {"i-binned"}, {"g-side", "g-mid", "g-low<g-mid"}},
        {"group whose id was taken meanwhile",
            [&] {
                state->trashGroup(QStringLiteral("g-mid"));
                state->updateConfig([](AppConfig& config) {
                    config.projects[0].groups->append(
                        ItemGroup{"g-mid", "Nowa", std::nullopt, std::nullopt});
                });
                restoreNamed("group");
            },
            {{"i-mid", "alfa", "g-mid"}, {"i-low", "alfa", "g-low"}}, {"i-binned"},
            {"g-top", "g-side", "g-mid", "g-low<g-mid"}},
        {"group of a project in the trash",
            [&] {
                state->trashGroup(QStringLiteral("g-mid"));
                state->trashProject(QStringLiteral("alfa"));
                restoreNamed("group");
            },
            {{"i-mid", "_inbox", std::nullopt}, {"i-low", "_inbox", std::nullopt}},
            {"i-top", "i-loose", "i-stray", "i-binned"}, {}},
        {"project whose id was taken meanwhile",
            [&] {
                state->trashProject(QStringLiteral("alfa"));
                EXPECT_EQ(state->createProject(QStringLiteral("Alfa")), QStringLiteral("alfa"));
                restoreNamed("project");
            },
            {{"i-top", "alfa", std::nullopt}, {"i-stray", "alfa", std::nullopt}}, {"i-binned"}, {}},
    };
    for (const auto& c : cases) {
        SetUp();
        c.steps();
        expectFiled(c.places, c.name);
        EXPECT_EQ(idsOf(state->trashedItems), c.trashed) << c.name;
        EXPECT_EQ(tree("alfa"), c.alfa) << c.name;
        EXPECT_EQ(storedConfig(), state->config) << c.name;
    }
    SetUp();
    trash("i-mid");
    state->trashProject(QStringLiteral("alfa"));
    restoreNamed("item");
    EXPECT_EQ(stored(QStringLiteral("i-mid")).projectName, QStringLiteral("alfa"))
        << "an item re-homed to the inbox keeps the name of its old project";
}

TEST_F(Trash, NavigationLandsOnAPageThatExists) {
    const struct {
        Nav shown;
        std::function<void(AppState&)> action;
        Nav after;
    } cases[] = {
        {Nav::group("g-low"), [](AppState& s) { s.trashGroup("g-mid"); }, Nav::group("g-top")},
        {Nav::group("g-low"), [](AppState& s) { s.trashGroup("g-top"); }, Nav::project("alfa")},
        {Nav::group("g-side"), [](AppState& s) { s.trashGroup("g-top"); }, Nav::group("g-side")},
        {Nav::item("i-low"), [](AppState& s) { s.trashGroup("g-mid"); }, Nav::home()},
        {Nav::group("g-x"), [](AppState& s) { s.trashGroup("g-x"); }, Nav::project("gamma")},
        {Nav::group("g-dangling"), [](AppState& s) { s.trashGroup("g-dangling"); },
            Nav::project("gamma")},
        {Nav::project("alfa"), [](AppState& s) { s.trashProject("alfa"); }, Nav::home()},
        {Nav::group("g-mid"), [](AppState& s) { s.trashProject("alfa"); }, Nav::home()},
        {Nav::item("i-beta"), [](AppState& s) { s.trashProject("alfa"); }, Nav::item("i-beta")},
        {Nav::item("i-mid"), [](AppState& s) { s.trashProject("alfa"); }, Nav::home()},
        {Nav::item("i-mid"), [](AppState& s) { s.trashItem(*s.item("i-mid")); },
            Nav::group("g-mid")},
        {Nav::item("i-loose"), [](AppState& s) { s.trashItem(*s.item("i-loose")); },
            Nav::project("alfa")},
        {Nav::item("i-stray"), [](AppState& s) { s.trashItem(*s.item("i-stray")); },
            Nav::project("alfa")},
        {Nav::item("i-inbox"), [](AppState& s) { s.trashItem(*s.item("i-inbox")); }, Nav::inbox()},
        {Nav::trash(), [](AppState& s) { s.trashItem(*s.item("i-inbox")); }, Nav::trash()},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SetUp();
        state->setNav(cases[i].shown);
        cases[i].action(*state);
        EXPECT_EQ(state->nav, cases[i].after) << "case " << i;
    }
}

TEST_F(Trash, DeleteForeverMovesFoldersToTheSystemTrash) {
    state->trashGroup(QStringLiteral("g-mid"));
    // An entry naming a live item and a folder that is gone, as a hand edit may leave it.
    auto stale = lastEntry();
    stale.id = QStringLiteral("STALE");
    stale.name = QStringLiteral("Nieaktualny");
    stale.itemIds = {QStringLiteral("i-top"), QStringLiteral("i-vanished")};
    state->updateConfig([&](AppConfig& config) { config.trash->append(stale); });

    state->deleteForever(stale);
    EXPECT_TRUE(inLibrary(QStringLiteral("i-top"))) << "a live item is never deleted";
    EXPECT_EQ(state->config.trash->size(), 2) << "the stale entry is gone";

    state->deleteForever(entryNamed(QStringLiteral("Środek")));
    for (const auto* id : {"i-mid", "i-low"}) {
        EXPECT_FALSE(inLibrary(QString::fromUtf8(id))) << id;
        EXPECT_TRUE(inSystemTrash(QString::fromUtf8(id))) << id;
    }
    EXPECT_EQ(idsOf(state->trashedItems), QStringList{"i-binned"});

    state->trashProject(QStringLiteral("beta"));
    state->emptyTrash();
    EXPECT_TRUE(state->config.trash->isEmpty());
    EXPECT_TRUE(state->trashedItems.isEmpty());
    EXPECT_TRUE(inSystemTrash(QStringLiteral("i-beta")));
    EXPECT_TRUE(inSystemTrash(QStringLiteral("i-binned")));
    EXPECT_EQ(idsOf(state->sessions), (QStringList{"i-top", "i-loose", "i-stray", "i-inbox"}));
    EXPECT_EQ(storedConfig(), state->config);
}

TEST_F(Trash, FailedMoveToTheSystemTrashKeepsTheEntry) {
    // A file where the system trash keeps its files: no folder can be moved there.
    QDir().mkpath(systemTrash() + QStringLiteral("/info"));
    TestHome::writeFile(QDir(TestHome::path()).relativeFilePath(systemTrash() + "/files"), "");
    QSignalSpy errors(state.get(), &AppState::errorShown);

    state->trashGroup(QStringLiteral("g-mid"));
    QDir(Paths::sessions() + QStringLiteral("/i-low")).removeRecursively();
    state->emptyTrash();

    ASSERT_EQ(errors.size(), 1) << "told once for the whole trash";
    const auto message = errors.first().first().toString();
    EXPECT_TRUE(message.contains(QStringLiteral("Wyrzucony, Środek"))) << message.toStdString();
    const auto kept = entryNamed(QStringLiteral("Środek"));
    EXPECT_EQ(kept.itemIds, QStringList{"i-mid"}) << "the vanished folder is dropped";
    EXPECT_TRUE(kept.groups.has_value());
    EXPECT_EQ(entryNamed(QStringLiteral("Wyrzucony")).itemIds, QStringList{"i-binned"});
    EXPECT_TRUE(inLibrary(QStringLiteral("i-mid")));
    EXPECT_EQ(storedConfig(), state->config);

    state->restore(kept);
    expectFiled({{"i-mid", "alfa", "g-mid"}}, "restored after the failure");
    EXPECT_EQ(tree("alfa"), (QStringList{"g-top", "g-side", "g-mid<g-top", "g-low<g-mid"}));
}

// Started from a launcher, the working folder is the home folder. A relative XDG_DATA_HOME
// counts as unset, also where a folder of that name exists there; the application drops it as it
// starts.
TEST_F(Trash, WithoutALocalShareFolderTheHomeTrashIsMadeFirst) {
    const QString home = TestHome::path();
    const auto before = QDir::currentPath();
    const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
    QDir::setCurrent(home);
    struct Case {
        const char* name;
        std::optional<QString> xdgDataHome;
        const char* itemId;
        bool relativeFolderExists = false;
    };
    for (const auto& c : {Case{"default", std::nullopt, "i-top"},
             Case{"XDG_DATA_HOME", home + "/.local/share", "i-mid"},
             Case{"relative", "reldata", "i-low"},
             Case{"relative, existing", "reldata", "i-loose", true}}) {
        SCOPED_TRACE(c.name);
        QDir(home + QStringLiteral("/.local")).removeRecursively();
        if (c.relativeFolderExists)
            QDir(home).mkdir("reldata");
        if (c.xdgDataHome)
            qputenv("XDG_DATA_HOME", c.xdgDataHome->toUtf8());
        else
            qunsetenv("XDG_DATA_HOME");
        XdgBaseDirs::dropRelative();
        state->trashItem(item(QString::fromUtf8(c.itemId)));
        state->deleteForever(lastEntry());

        EXPECT_EQ(SystemTrash::homeTrash(), home + QStringLiteral("/.local/share/Trash"));
        EXPECT_TRUE(inSystemTrash(QString::fromUtf8(c.itemId)));
        EXPECT_TRUE(QFileInfo::exists(
            systemTrash() + QStringLiteral("/info/") + c.itemId + QStringLiteral(".trashinfo")));
        EXPECT_EQ(systemTrash(), home + QStringLiteral("/.local/share/Trash"));
        for (const auto* stray : {"files", "info", "Trash", "reldata/Trash"})
            EXPECT_FALSE(QFileInfo::exists(home + u'/' + stray)) << stray;
    }
}

TEST_F(Trash, HandEditedEntriesLoseNothingElse) {
    // Two entries sharing an id: restoring or deleting one leaves the other.
    state->trashItem(item(QStringLiteral("i-top")));
    state->trashItem(item(QStringLiteral("i-mid")));
    state->updateConfig(
        [](AppConfig& config) { config.trash->last().id = config.trash->at(1).id; });
    // A second project under alfa's id: trashing alfa takes only the one its entry keeps.
    auto twin = *state->project(QStringLiteral("alfa"));
    twin.name = QStringLiteral("Alfa bis");
    twin.groups = QList<ItemGroup>{};
    state->updateConfig([&](AppConfig& config) { config.projects.append(twin); });

    const auto reloaded = std::make_unique<AppState>();
    EXPECT_EQ(reloaded->config, state->config) << "the file loads as it is";

    state->restore(state->config.trash->at(1));
    EXPECT_EQ(idsOf(state->trashedItems), (QStringList{"i-mid", "i-binned"}));
    state->deleteForever(state->config.trash->last());
    EXPECT_TRUE(inSystemTrash(QStringLiteral("i-mid")));
    EXPECT_EQ(state->config.trash->size(), 1);

    state->trashProject(QStringLiteral("alfa"));
    EXPECT_EQ(state->project(QStringLiteral("alfa"))->name, QStringLiteral("Alfa bis"));
    EXPECT_EQ(lastEntry().project->name, QStringLiteral("Alfa"));
}

} // namespace

namespace {

QString folderOf(const QString& name) {
    return Paths::sessions() + u'/' + name;
}

// Another program rewrites an item's record.
void rewrite(const QString& folder, const std::function<void(SessionMeta&)>& change) {
    auto meta = SessionMeta::load(folderOf(folder));
    ASSERT_TRUE(meta) << folder.toStdString();
    change(*meta);
    ASSERT_TRUE(meta->save(folderOf(folder)));
}

// The entries of the trash page that hold the folder, and the one that does.
QList<TrashEntry> entriesHolding(const AppState& state, const QString& folder) {
    QList<TrashEntry> found;
    for (const auto& entry : state.trashEntries()) {
        for (const auto& item : state.trashedItemsOf(entry)) {
            if (item.dir == folderOf(folder))
                found.append(entry);
        }
    }
    return found;
}

std::optional<SessionItem> listedFrom(const AppState& state, const QString& folder) {
    for (const auto& item : state.sessions) {
        if (item.dir == folderOf(folder))
            return item;
    }
    return std::nullopt;
}

} // namespace

// Another program changed an item's id after the list was read, before "Przenieś do kosza":
// the entry names the item by its folder, so restore and delete for good reach it.
TEST_F(Trash, AnIdChangedOnDiskBeforeTheTrashKeepsTheItemRestorable) {
    const auto shown = item(QStringLiteral("i-loose"));
    rewrite(QStringLiteral("i-loose"), [](SessionMeta& meta) { meta.id = "i-renamed"; });
    state->trashItem(shown);
    auto entry = lastEntry();
    EXPECT_EQ(entry.itemIds, QStringList{"i-loose"});
    EXPECT_EQ(stored(QStringLiteral("i-loose")).trashed, true);
    EXPECT_EQ(entriesHolding(*state, QStringLiteral("i-loose")), QList<TrashEntry>{entry});
    EXPECT_EQ(state->trashEntries().size(), 2) << "no entry of its own besides";
    EXPECT_EQ(storedConfig(), state->config);

    state->restore(entry);
    EXPECT_EQ(listedFrom(*state, QStringLiteral("i-loose"))->id, QStringLiteral("i-renamed"));
    EXPECT_FALSE(stored(QStringLiteral("i-loose")).trashed.has_value());
    EXPECT_EQ(state->trashEntries().size(), 1);

    const auto again = item(QStringLiteral("i-renamed"));
    rewrite(QStringLiteral("i-loose"), [](SessionMeta& meta) { meta.id = "i-again"; });
    state->trashItem(again);
    state->deleteForever(lastEntry());
    EXPECT_TRUE(inSystemTrash(QStringLiteral("i-loose")));
    EXPECT_EQ(state->trashEntries().size(), 1);

    // A group's entry, the same way.
    rewrite(QStringLiteral("i-low"), [](SessionMeta& meta) { meta.id = "i-low-2"; });
    state->trashGroup(QStringLiteral("g-low"));
    EXPECT_EQ(lastEntry().itemIds, QStringList{"i-low"});
    state->restore(lastEntry());
    EXPECT_EQ(listedFrom(*state, QStringLiteral("i-low"))->meta.groupId, QStringLiteral("g-low"));
    EXPECT_EQ(storedConfig(), state->config);
}

// After "Przenieś do kosza" another program may change the record or the folder, or the user
// edits the flag by hand: an item in the trash stays on the trash page, and restore and delete
// for good act on its folder and no other.
TEST_F(Trash, AnItemChangedOnDiskInTheTrashStaysThereToRestoreOrDelete) {
    const struct {
        const char* item;
        const char* change;
        std::function<void()> apply;
        const char* folderAfter;
    } cases[] = {
        {"i-top", "id edited",
            [] { rewrite("i-top", [](SessionMeta& meta) { meta.id = "i-top-2"; }); }, "i-top"},
        {"i-mid", "folder renamed", [] { QDir(Paths::sessions()).rename("i-mid", "i-mid stare"); },
            "i-mid stare"},
        {"i-low", "folder renamed and id edited",
            [] {
                QDir(Paths::sessions()).rename("i-low", "i-low stare");
                rewrite("i-low stare", [](SessionMeta& meta) { meta.id = "i-low-2"; });
            },
            "i-low stare"},
        {"i-beta", "id taken by another item's folder",
            [] { rewrite("i-beta", [](SessionMeta& meta) { meta.id = "i-inbox"; }); }, "i-beta"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        const auto before = item(QString::fromUtf8(c.item));
        const auto others = idsOf(state->sessions).size() - 1;
        state->trashItem(before);
        c.apply();
        state->reloadSessions();
        auto holding = entriesHolding(*state, QString::fromUtf8(c.folderAfter));
        ASSERT_EQ(holding.size(), 1);

        state->restore(holding.first());
        const auto restored = listedFrom(*state, QString::fromUtf8(c.folderAfter));
        ASSERT_TRUE(restored);
        EXPECT_EQ(restored->meta.groupId, before.meta.groupId);
        EXPECT_FALSE(restored->meta.trashed.has_value());
        EXPECT_TRUE(entriesHolding(*state, QString::fromUtf8(c.folderAfter)).isEmpty());

        state->trashItem(*restored);
        holding = entriesHolding(*state, QString::fromUtf8(c.folderAfter));
        ASSERT_EQ(holding.size(), 1);
        state->deleteForever(holding.first());
        EXPECT_TRUE(inSystemTrash(QString::fromUtf8(c.folderAfter)));
        EXPECT_EQ(state->sessions.size(), others) << "no other folder goes";
    }
    EXPECT_TRUE(inLibrary(QStringLiteral("i-inbox")));
    EXPECT_EQ(idsOf(state->trashedItems), QStringList{"i-binned"});
}

// A trashed folder copied in a file manager, and an item flagged by hand: each is listed in the
// trash by itself, and deleting one for good leaves the other.
TEST_F(Trash, EveryTrashedFolderIsOnTheTrashPage) {
    state->trashItem(item(QStringLiteral("i-loose")));
    const auto entry = lastEntry();
    QDir().mkpath(folderOf("i-loose (kopia)"));
    ASSERT_TRUE(QFile::copy(
        folderOf("i-loose") + "/session.json", folderOf("i-loose (kopia)") + "/session.json"));
    rewrite(QStringLiteral("i-inbox"), [](SessionMeta& meta) { meta.trashed = true; });
    state->reloadSessions();

    EXPECT_EQ(entriesHolding(*state, QStringLiteral("i-loose")), QList<TrashEntry>{entry});
    const auto copy = entriesHolding(*state, QStringLiteral("i-loose (kopia)"));
    ASSERT_EQ(copy.size(), 1);
    EXPECT_EQ(copy.first().itemIds, QStringList{"i-loose (kopia)"});
    EXPECT_EQ(copy.first().kind, QStringLiteral("item"));
    const auto flagged = entriesHolding(*state, QStringLiteral("i-inbox"));
    ASSERT_EQ(flagged.size(), 1);
    EXPECT_EQ(state->trashEntries().size(), 4);

    state->deleteForever(entry);
    EXPECT_TRUE(inSystemTrash(QStringLiteral("i-loose")));
    EXPECT_TRUE(QFileInfo::exists(folderOf("i-loose (kopia)") + "/session.json"));
    state->restore(copy.first());
    EXPECT_EQ(listedFrom(*state, QStringLiteral("i-loose (kopia)"))->id, "i-loose")
        << "the one folder holding the id now";
    state->restore(flagged.first());
    EXPECT_TRUE(state->item(QStringLiteral("i-inbox")));
    EXPECT_EQ(state->trashEntries().size(), 1);
    EXPECT_EQ(state->config.trash->size(), 1) << "the entries of their own were never stored";
}

// The flag taken off by hand brings the item back; its entry then deletes nothing.
TEST_F(Trash, AnItemUnflaggedByHandIsNotDeletedWithItsEntry) {
    state->trashItem(item(QStringLiteral("i-loose")));
    const auto entry = lastEntry();
    rewrite(QStringLiteral("i-loose"), [](SessionMeta& meta) { meta.trashed.reset(); });
    state->deleteForever(entry);
    EXPECT_TRUE(inLibrary(QStringLiteral("i-loose")));
    EXPECT_TRUE(state->item(QStringLiteral("i-loose")));
    EXPECT_EQ(state->config.trash->size(), 1);
}

namespace {

// The library's files without those of the item folders `names` and the configuration: what an
// action on those folders must leave byte for byte.
QMap<QString, QByteArray> libraryBeside(const QStringList& names) {
    auto contents = LibraryFixture::contentsOf(Paths::root());
    contents.removeIf([&](const auto& entry) {
        return std::ranges::any_of(names, [&](const QString& name) {
            return entry.key().startsWith(QStringLiteral("sessions/") + name + u'/');
        });
    });
    contents.remove(QStringLiteral("config.json"));
    return contents;
}

// What a user keeps beside an item folder: a folder and a file named like it, a link to it
// among the items, and inside it a link to a file of theirs.
void plantLookAlikes(const QString& folder) {
    TestHome::writeFile(QStringLiteral("Vessamoor/sessions/%1 2/moje.txt").arg(folder), "mine");
    TestHome::writeFile(QStringLiteral("Vessamoor/sessions/%1.txt").arg(folder), "a list");
    TestHome::writeFile(QStringLiteral("Vessamoor/umowa.txt"), "the user's contract");
    ASSERT_TRUE(QFile::link(folderOf(folder), folderOf(folder + QStringLiteral(" link"))));
    ASSERT_TRUE(QFile::link(
        Paths::root() + QStringLiteral("/umowa.txt"), folderOf(folder) + QStringLiteral("/umowa")));
}

void copySessionFolder(const QString& from, const QString& to) {
    QDir().mkpath(folderOf(to));
    ASSERT_TRUE(QFile::copy(folderOf(from) + "/session.json", folderOf(to) + "/session.json"));
}

} // namespace

// Restore, delete for good and empty trash after each change another program or the user may
// make to a trashed item's folder: before "Przenieś do kosza" (the list not read again since)
// and while it is in the trash. Each acts on the folder it was meant for and on nothing else;
// where the entry can no longer tell its folder, it stays and the user is told, the folder is
// in the trash as an entry of its own, and once that is dealt with the entry goes.
TEST_F(Trash, EachActionFindsItsFolderAfterIdEditsAndRenames) {
    const auto editId = [](const char* folder, const char* id) {
        return [=] { rewrite(folder, [&](SessionMeta& meta) { meta.id = id; }); };
    };
    const auto rename = [] { QDir(Paths::sessions()).rename("i-mid", "i-mid stare"); };
    struct Case {
        const char* name;
        const char* trashed; // the folder trashed
        std::function<void()> beforeTrash;
        std::function<void()> inTrash;
        const char* folder; // the folder the entry is meant for, after the changes
        bool found;
        QStringList alsoTrashed = {}; // folders of the trash that no entry names
    };
    const Case cases[] = {
        {"nothing changed", "i-mid", {}, {}, "i-mid", true},
        {"id edited before the trash", "i-mid", editId("i-mid", "i-mid-a"), {}, "i-mid", true},
        {"id edited in the trash", "i-mid", {}, editId("i-mid", "i-mid-b"), "i-mid", true},
        {"id edited before and in the trash", "i-mid", editId("i-mid", "i-mid-a"),
            editId("i-mid", "i-mid-b"), "i-mid", true},
        {"id edited to another trashed folder's name", "i-mid", {},
            [] {
                rewrite("i-mid", [](SessionMeta& meta) { meta.id = "i-mid-b"; });
                rewrite("i-binned", [](SessionMeta& meta) { meta.id = "i-mid"; });
            },
            "i-mid", true},
        {"folder renamed in the trash", "i-mid", {}, rename, "i-mid stare", true},
        {"folder renamed and id edited in the trash", "i-mid", {},
            [&] {
                rename();
                editId("i-mid stare", "i-mid-b")();
            },
            "i-mid stare", false},
        {"id edited before, folder renamed in the trash", "i-mid", editId("i-mid", "i-mid-a"),
            rename, "i-mid stare", false},
        {"a copy listed under its folder's name, its id edited in the trash", "i-mid (kopia)", {},
            editId("i-mid (kopia)", "i-mid-b"), "i-mid (kopia)", true},
        {"folder copied in the trash", "i-mid", {},
            [] { copySessionFolder("i-mid", "i-mid (kopia 2)"); }, "i-mid", true,
            {"i-mid (kopia 2)"}},
    };
    enum class Action { restore, deleteForever, emptyTrash };
    // Returns early at the first failure of a case; the others still run.
    const auto check = [&](const Case& c, Action action) {
        const auto folder = QString::fromUtf8(c.folder);
        state.reset();
        QDir(Paths::root()).removeRecursively();
        QDir(systemTrash()).removeRecursively();
        SetUp();
        plantLookAlikes(QStringLiteral("i-mid"));
        copySessionFolder("i-mid", "i-mid (kopia)");
        state->reloadSessions();
        const auto shown = listedFrom(*state, QString::fromUtf8(c.trashed));
        ASSERT_TRUE(shown);
        if (c.beforeTrash)
            c.beforeTrash();
        state->trashItem(*shown);
        const auto entry = lastEntry();
        if (c.inTrash)
            c.inTrash();
        state->reloadSessions();
        const auto trashedFolders = QStringList{folder, "i-binned"} + c.alsoTrashed;
        const auto beside
            = libraryBeside(action == Action::emptyTrash ? trashedFolders : QStringList{folder});
        const auto folderBefore = LibraryFixture::contentsOf(folderOf(folder));
        QSignalSpy errors(state.get(), &AppState::errorShown);

        switch (action) {
        case Action::restore:
            state->restore(entry);
            break;
        case Action::deleteForever:
            state->deleteForever(entry);
            break;
        case Action::emptyTrash:
            state->emptyTrash();
            break;
        }
        EXPECT_EQ(
            libraryBeside(action == Action::emptyTrash ? trashedFolders : QStringList{folder}),
            beside);
        EXPECT_EQ(storedConfig(), state->config);
        const bool kept = state->config.trash->contains(entry);
        if (c.found || action == Action::emptyTrash) {
            EXPECT_TRUE(errors.isEmpty()) << errors.value(0).value(0).toString().toStdString();
            EXPECT_FALSE(kept);
            if (action == Action::restore) {
                const auto restored = listedFrom(*state, folder);
                ASSERT_TRUE(restored);
                EXPECT_FALSE(restored->meta.trashed.has_value());
                EXPECT_EQ(restored->meta.groupId, QStringLiteral("g-mid"));
            } else {
                EXPECT_TRUE(inSystemTrash(folder));
                EXPECT_FALSE(QFileInfo::exists(folderOf(folder)));
            }
            if (action == Action::emptyTrash) {
                EXPECT_TRUE(state->trashEntries().isEmpty());
                EXPECT_TRUE(state->trashedItems.isEmpty());
            }
            return;
        }

        // Nothing found: the entry stays, the user is told which row the folder is on (both read
        // "Tekst"), the folder is left as it was.
        EXPECT_TRUE(kept);
        ASSERT_EQ(errors.size(), 1);
        const auto message = errors[0][0].toString();
        EXPECT_TRUE(message.contains(entry.name + QStringLiteral(" · ") + c.trashed + u'.'))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("„Tekst · ") + folder + QStringLiteral("”")))
            << message.toStdString();
        EXPECT_EQ(LibraryFixture::contentsOf(folderOf(folder)), folderBefore);
        const auto own = entriesHolding(*state, folder);
        ASSERT_EQ(own.size(), 1) << "the folder is in the trash by itself";
        EXPECT_NE(own.first().id, entry.id);
        errors.clear();
        if (action == Action::restore) {
            // Its item back in the library, the entry leaves the trash.
            state->restore(own.first());
            ASSERT_TRUE(listedFrom(*state, folder));
            EXPECT_EQ(listedFrom(*state, folder)->meta.groupId, QStringLiteral("g-mid"));
            EXPECT_FALSE(state->config.trash->contains(entry));
            EXPECT_TRUE(entriesHolding(*state, folder).isEmpty());
            EXPECT_EQ(storedConfig(), state->config);
            const auto before = libraryBeside({});
            state->restore(entry);
            state->deleteForever(entry);
            EXPECT_EQ(libraryBeside({}), before);
            EXPECT_TRUE(errors.isEmpty()) << errors.value(0).value(0).toString().toStdString();
            return;
        }
        state->deleteForever(own.first());
        EXPECT_TRUE(inSystemTrash(folder));
        // Its folder dealt with, the entry names nothing left anywhere: it goes.
        const auto before = libraryBeside({});
        state->deleteForever(entry);
        EXPECT_TRUE(errors.isEmpty());
        EXPECT_FALSE(state->config.trash->contains(entry));
        EXPECT_EQ(libraryBeside({}), before);
    };
    for (const auto& [action, named] :
        {std::pair{Action::restore, "restore"}, std::pair{Action::deleteForever, "delete for good"},
            std::pair{Action::emptyTrash, "empty the trash"}}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(named) + ": " + c.name);
            check(c, action);
        }
    }
}

// An entry whose folder was removed by hand names nothing left: restoring it says so, and
// deleting it for good lets it go, unless a folder of its topic that no entry names is in the
// trash, which may be its own renamed. A folder of another topic never holds it back, and one
// of another title, once back in the library, does not take the entry with it.
TEST_F(Trash, AnEntryWhoseFolderIsGoneCanStillBeDeleted) {
    state->trashItem(item(QStringLiteral("i-loose")));
    const auto entry = lastEntry();
    QDir(folderOf(QStringLiteral("i-loose"))).removeRecursively();
    rewrite(QStringLiteral("i-beta"), [](SessionMeta& meta) { meta.trashed = true; });
    rewrite(QStringLiteral("i-top"), [](SessionMeta& meta) {
        meta.trashed = true;
        meta.title = QStringLiteral("Umowa");
    });
    state->reloadSessions();
    QSignalSpy errors(state.get(), &AppState::errorShown);

    state->restore(entry);
    state->deleteForever(entry);
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(state->config.trash->contains(entry)) << "i-top may be its folder";
    EXPECT_TRUE(inLibrary(QStringLiteral("i-top")));

    state->restore(entriesHolding(*state, QStringLiteral("i-top")).value(0));
    EXPECT_TRUE(state->item(QStringLiteral("i-top")));
    errors.clear();
    state->restore(entry);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0][0].toString().contains(QStringLiteral("Nie ma czego przywrócić")))
        << errors[0][0].toString().toStdString();
    EXPECT_TRUE(state->config.trash->contains(entry));

    errors.clear();
    state->deleteForever(entry);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_FALSE(state->config.trash->contains(entry));
    EXPECT_EQ(entriesHolding(*state, QStringLiteral("i-beta")).size(), 1) << "left as it was";
    EXPECT_TRUE(inLibrary(QStringLiteral("i-beta")));
    EXPECT_EQ(storedConfig(), state->config);
}

// A copy of an item's folder holds the item's id in its record. The entry of the item never takes
// the copy for it: not while the item's folder is back in the library, nor once that folder is
// gone and the copy, in the trash behind an entry of its own, is listed under the id.
TEST_F(Trash, AnEntryNeverTakesACopyOfItsFolderForIt) {
    state->trashItem(item(QStringLiteral("i-loose")));
    const auto entry = lastEntry();
    copySessionFolder("i-loose", "i-loose (kopia)");
    rewrite(QStringLiteral("i-loose"), [](SessionMeta& meta) { meta.trashed.reset(); });
    state->reloadSessions();
    state->deleteForever(entry);
    EXPECT_TRUE(state->item(QStringLiteral("i-loose")));
    EXPECT_TRUE(QFileInfo::exists(folderOf("i-loose (kopia)") + "/session.json"));
    EXPECT_FALSE(state->config.trash->contains(entry)) << "its item is back in the library";

    state->trashItem(item(QStringLiteral("i-loose")));
    const auto again = lastEntry();
    const auto loose = entriesHolding(*state, QStringLiteral("i-loose (kopia)"));
    ASSERT_EQ(loose.size(), 1);
    state->restore(loose.first());
    const auto copy = listedFrom(*state, QStringLiteral("i-loose (kopia)"));
    ASSERT_TRUE(copy);
    state->trashItem(*copy);
    const auto copys = lastEntry();
    QDir(folderOf(QStringLiteral("i-loose"))).removeRecursively();
    state->reloadSessions();
    ASSERT_EQ(state->trashedItemsOf(copys).value(0).id, QStringLiteral("i-loose"))
        << "the copy is listed under the id now";
    EXPECT_TRUE(state->trashedItemsOf(again).isEmpty());
    state->restore(again);
    state->deleteForever(again);
    EXPECT_TRUE(QFileInfo::exists(folderOf("i-loose (kopia)") + "/session.json"));
    EXPECT_FALSE(state->config.trash->contains(again)) << "its folder is gone";
    state->restore(copys);
    EXPECT_EQ(listedFrom(*state, QStringLiteral("i-loose (kopia)"))->id, QStringLiteral("i-loose"));
}

// However an item comes back into the library while a stored entry names it, the entry leaves the
// trash once restoring it would put nothing else back: from the item's own row (its folder renamed
// in the trash after its id was edited, so that the entry cannot tell it), by another program
// taking its flag off, or by restoring another entry that names it. Until then a restore says
// which row the folder is on. Nothing the trash does afterwards touches the item or what the user
// keeps beside it.
TEST_F(Trash, AnEntryLeavesTheTrashOnceItsItemsAreBack) {
    const auto editIdBefore = [](const char* folder) {
        rewrite(folder, [&](SessionMeta& meta) { meta.id = QString::fromUtf8(folder) + "-a"; });
    };
    const auto renameInTrash = [](const char* folder) {
        QDir(Paths::sessions()).rename(folder, QString::fromUtf8(folder) + " stare");
    };
    const auto fromItsRow = [this](const QString& folder) {
        const auto own = entriesHolding(*state, folder);
        ASSERT_EQ(own.size(), 1);
        state->restore(own.first());
    };
    const auto unflaggedByHand = [this](const QString& folder) {
        rewrite(folder, [](SessionMeta& meta) { meta.trashed.reset(); });
        state->reloadSessions();
    };
    // The id edited before the trash, then the folder renamed in it.
    const auto renamedAfterAnIdEdit = [&] {
        const auto shown = item("i-mid");
        editIdBefore("i-mid");
        state->trashItem(shown);
        renameInTrash("i-mid");
        return lastEntry();
    };
    struct Case {
        const char* name;
        const char* item; // the item's folder as the library shows it at first
        std::function<TrashEntry()> trash; // the entry that names it
        const char* folder; // its folder when it is back
        std::function<void(const QString& folder)> back;
        Filed place; // where it is filed then
        bool entryCannotTell = true; // the entry does not find its folder
    };
    const Case cases[] = {
        {"item, renamed folder, back from its own row", "i-mid", renamedAfterAnIdEdit,
            "i-mid stare", fromItsRow, {"i-mid-a", "alfa", "g-mid"}},
        {"item, renamed folder, flag taken off by another program", "i-mid", renamedAfterAnIdEdit,
            "i-mid stare", unflaggedByHand, {"i-mid-a", "alfa", "g-mid"}},
        {"item, flag taken off by another program", "i-mid",
            [&] {
                state->trashItem(item("i-mid"));
                return lastEntry();
            },
            "i-mid", unflaggedByHand, {"i-mid", "alfa", "g-mid"}, false},
        {"item named by a second entry too, that one restored", "i-mid",
            [&] {
                state->trashItem(item("i-mid"));
                auto twin = lastEntry();
                twin.id = QStringLiteral("TWIN");
                state->updateConfig([&](AppConfig& config) { config.trash->prepend(twin); });
                return lastEntry();
            },
            "i-mid", [&](const QString&) { state->restore(entryNamed("Tekst")); },
            {"i-mid", "alfa", "g-mid"}, false},
        {"topic whose id was taken again, renamed folder, back from its own row", "i-beta",
            [&] {
                const auto shown = item("i-beta");
                editIdBefore("i-beta");
                state->trashProject(QStringLiteral("beta"));
                renameInTrash("i-beta");
                EXPECT_EQ(state->createProject(QStringLiteral("Beta")), QStringLiteral("beta"));
                return lastEntry();
            },
            "i-beta stare", fromItsRow, {"i-beta-a", "beta", std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state.reset();
        QDir(Paths::root()).removeRecursively();
        QDir(systemTrash()).removeRecursively();
        SetUp();
        plantLookAlikes(QString::fromUtf8(c.item));
        state->reloadSessions();
        const auto entry = c.trash();
        state->reloadSessions();
        const auto folder = QString::fromUtf8(c.folder);
        QSignalSpy errors(state.get(), &AppState::errorShown);
        if (c.entryCannotTell) {
            state->restore(entry);
            ASSERT_EQ(errors.size(), 1);
            const auto message = errors[0][0].toString();
            EXPECT_TRUE(
                message.contains(QStringLiteral("„Tekst · ") + folder + QStringLiteral("”")))
                << message.toStdString();
            EXPECT_TRUE(state->config.trash->contains(entry));
            errors.clear();
        }

        c.back(folder);
        EXPECT_TRUE(errors.isEmpty()) << errors.value(0).value(0).toString().toStdString();
        const auto back = listedFrom(*state, folder);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->meta.id, QString::fromUtf8(c.place.item));
        EXPECT_FALSE(back->meta.trashed.has_value());
        EXPECT_EQ(back->meta.projectId, QString::fromUtf8(c.place.projectId));
        EXPECT_EQ(back->meta.groupId, c.place.groupId);
        EXPECT_FALSE(state->config.trash->contains(entry)) << "every item it names is back";
        EXPECT_TRUE(std::ranges::none_of(
            state->trashEntries(), [&](const TrashEntry& shown) { return shown.id == entry.id; }));
        EXPECT_EQ(storedConfig(), state->config);

        const auto before = libraryBeside({});
        state->restore(entry);
        state->deleteForever(entry);
        EXPECT_EQ(libraryBeside({}), before);
        QStringList trashed;
        for (const auto& item : std::as_const(state->trashedItems))
            trashed.append(item.folderName());
        const auto beside = libraryBeside(trashed);
        state->emptyTrash();
        EXPECT_EQ(libraryBeside(trashed), beside);
        EXPECT_TRUE(listedFrom(*state, folder));
        EXPECT_TRUE(errors.isEmpty()) << errors.value(0).value(0).toString().toStdString();
    }
}

namespace {

// Another program takes the flag off the items' records.
void unflagByHand(const QStringList& folders) {
    for (const auto& folder : folders)
        rewrite(folder, [](SessionMeta& meta) { meta.trashed.reset(); });
}

bool keeps(const AppState& state, const TrashEntry& entry) {
    return std::ranges::any_of(state.config.trash.value_or(QList<TrashEntry>{}),
        [&](const TrashEntry& kept) { return kept.id == entry.id; });
}

} // namespace

// While its topic is in the trash, a group's entry keeps the names and nesting of its groups,
// however its items come back into the library meanwhile: it stays until the topic is back and
// the entry is restored, which puts the groups back where they were. A topic's own entry stays
// until the topic is back.
TEST_F(Trash, AnEntryWaitsForItsTopicToPutItsGroupsBack) {
    const auto groupThenTopic = [this](const char* groupId) {
        state->trashGroup(QString::fromUtf8(groupId));
        const auto group = lastEntry();
        state->trashProject(QStringLiteral("alfa"));
        return QList<TrashEntry>{lastEntry(), group};
    };
    struct Case {
        const char* name;
        std::function<QList<TrashEntry>()> trash; // the entries, in the order they are restored
        std::function<void()> back; // the items come back by another way than these entries
        QStringList alfa;
        std::vector<Filed> places;
    };
    const Case cases[] = {
        {"group with its sub-group, then the topic; the flags taken off by hand",
            [&] { return groupThenTopic("g-mid"); },
            [] {
                unflagByHand({"i-mid", "i-low"});
            },
            {"g-top", "g-side", "g-mid<g-top", "g-low<g-mid"},
            {{"i-top", "alfa", "g-top"}, {"i-mid", "alfa", "g-mid"}, {"i-low", "alfa", "g-low"}}},
        {"sub-group alone, then the topic; the flag taken off by hand",
            [&] { return groupThenTopic("g-low"); }, [] { unflagByHand({"i-low"}); },
            {"g-top", "g-mid<g-top", "g-side", "g-low<g-mid"},
            {{"i-mid", "alfa", "g-mid"}, {"i-low", "alfa", "g-low"}}},
        {"sub-group, then the topic; its id edited before and its folder renamed in the trash, "
         "back from its own row",
            [&] {
                rewrite("i-low", [](SessionMeta& meta) { meta.id = QStringLiteral("i-low-a"); });
                const auto entries = groupThenTopic("g-low");
                QDir(Paths::sessions()).rename("i-low", "i-low stare");
                return entries;
            },
            [&] {
                state->reloadSessions();
                const auto own = entriesHolding(*state, QStringLiteral("i-low stare"));
                ASSERT_EQ(own.size(), 1);
                state->restore(own.first());
            },
            {"g-top", "g-mid<g-top", "g-side", "g-low<g-mid"},
            {{"i-low stare", "_inbox", std::nullopt}}},
        {"the topic alone; the flags taken off by hand",
            [&] {
                state->trashProject(QStringLiteral("alfa"));
                return QList<TrashEntry>{lastEntry()};
            },
            [] {
                unflagByHand({"i-top", "i-mid", "i-low", "i-loose", "i-stray"});
            },
            {"g-top", "g-mid<g-top", "g-low<g-mid", "g-side"},
            {{"i-top", "alfa", "g-top"}, {"i-low", "alfa", "g-low"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state.reset();
        QDir(Paths::root()).removeRecursively();
        SetUp();
        const auto original = *state->project(QStringLiteral("alfa"));
        const auto entries = c.trash();
        c.back();
        state->reloadSessions();
        QSignalSpy errors(state.get(), &AppState::errorShown);
        for (qsizetype restored = 0; restored < entries.size(); ++restored) {
            for (const auto& waiting : entries.sliced(restored))
                EXPECT_TRUE(keeps(*state, waiting)) << waiting.name.toStdString();
            EXPECT_EQ(storedConfig(), state->config);
            state->restore(entries.at(restored));
        }
        EXPECT_TRUE(errors.isEmpty()) << errors.value(0).value(0).toString().toStdString();
        for (const auto& entry : entries)
            EXPECT_FALSE(keeps(*state, entry)) << entry.name.toStdString();
        EXPECT_EQ(tree("alfa"), c.alfa);
        // Each group back as it was, with its name.
        for (const auto& group :
            state->project(QStringLiteral("alfa"))->groups.value_or(QList<ItemGroup>{}))
            EXPECT_TRUE(original.groups->contains(group)) << group.name.toStdString();
        expectFiled(c.places, c.name);
        EXPECT_EQ(storedConfig(), state->config);
    }
}

// Deleting an entry for good ends the wait: the topic's entry deleted, a group entry whose items
// are back has nothing left to put back and goes with it; the group's own entry deleted goes at
// once. Neither touches the items back in the library nor what the user keeps beside them.
TEST_F(Trash, DeletingForGoodEndsTheWaitForATopic) {
    for (const bool topicDeleted : {true, false}) {
        SCOPED_TRACE(topicDeleted ? "the topic deleted for good" : "the group deleted for good");
        state.reset();
        QDir(Paths::root()).removeRecursively();
        QDir(systemTrash()).removeRecursively();
        SetUp();
        plantLookAlikes(QStringLiteral("i-mid"));
        plantLookAlikes(QStringLiteral("i-top"));
        state->reloadSessions();
        state->trashGroup(QStringLiteral("g-mid"));
        const auto group = lastEntry();
        state->trashProject(QStringLiteral("alfa"));
        const auto topic = lastEntry();
        unflagByHand({"i-mid", "i-low"});
        state->reloadSessions();
        ASSERT_TRUE(keeps(*state, group)) << "its topic is in the trash";
        const auto gone = topicDeleted ? topic.itemIds : QStringList();
        const auto beside = libraryBeside(gone);
        QSignalSpy errors(state.get(), &AppState::errorShown);

        state->deleteForever(topicDeleted ? topic : group);
        EXPECT_TRUE(errors.isEmpty()) << errors.value(0).value(0).toString().toStdString();
        EXPECT_FALSE(keeps(*state, group));
        EXPECT_EQ(keeps(*state, topic), !topicDeleted);
        EXPECT_EQ(libraryBeside(gone), beside);
        for (const auto& name : gone)
            EXPECT_TRUE(inSystemTrash(name)) << name.toStdString();
        expectFiled(
            {{"i-mid", "alfa", "g-mid"}, {"i-low", "alfa", "g-low"}}, "left in the library");
        EXPECT_TRUE(state->item(QStringLiteral("i-mid")));
        EXPECT_EQ(storedConfig(), state->config);
    }
}
