/*
 * A gtest fixture that writes a library config to the test home and then builds an AppState from
 * that disk state. The config holds three projects whose group trees are nested, cyclic or
 * dangling, plus one trash entry, alongside eight item sessions. Some helpers read results from
 * the loaded state and others read straight from disk. Lookups that miss record a non-fatal
 * failure and return a default value, so the test keeps running.
 */
#include "tree_library.h"

#include <QFile>
#include <QFileInfo>

#include "library/paths.h"
#include "support/library_fixture.h"
#include "support/test_home.h"

using namespace LibraryFixture;

void TreeLibrary::SetUp() {
    // In gamma, g-x and g-y name each other as parent, and g-dangling points at a group that is
    // never declared.
    auto config = configWith({
        project("alfa", "Alfa",
            {group("g-top", "Góra"), group("g-mid", "Środek", QStringLiteral("g-top")),
                group("g-low", "Dół", QStringLiteral("g-mid")), group("g-side", "Bok")}),
        project("beta", "Beta", {group("g-beta", "Grupa Beta")}),
        project("gamma", "Gamma",
            {group("g-x", "X", QStringLiteral("g-y")), group("g-y", "Y", QStringLiteral("g-x")),
                group("g-dangling", "Bez rodzica", QStringLiteral("g-gone"))}),
    });
    // This entry lists i-binned, which is written below with trashed set, so config and session
    // agree.
    TrashEntry binned;
    binned.id = QStringLiteral("BINNED");
    binned.kind = QStringLiteral("item");
    binned.name = QStringLiteral("Wyrzucony");
    binned.deletedAt = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    binned.projectId = QStringLiteral("alfa");
    binned.itemIds = {QStringLiteral("i-binned")};
    config.trash = QList<TrashEntry>{binned};
    writeConfig(config);

    // Each item gets a distinct hour, falling from i-top down to i-binned, so any ordering by time
    // is fixed.
    const auto at = [](int hour) { return QDateTime(QDate(2024, 3, 2), QTime(hour, 0), Qt::UTC); };
    writeItem("i-top", "alfa", QStringLiteral("g-top"), at(20));
    writeItem("i-mid", "alfa", QStringLiteral("g-mid"), at(19));
    writeItem("i-low", "alfa", QStringLiteral("g-low"), at(18));
    writeItem("i-loose", "alfa", std::nullopt, at(17));
    // g-gone is declared by no project.
    writeItem("i-stray", "alfa", QStringLiteral("g-gone"), at(16));
    writeItem("i-beta", "beta", QStringLiteral("g-beta"), at(15));
    writeItem("i-inbox", "_inbox", std::nullopt, at(14));
    writeItem("i-binned", "alfa", QStringLiteral("g-top"), at(13),
        [](SessionMeta& meta) { meta.trashed = true; });
    // Constructed last so it loads everything written above.
    state = std::make_unique<AppState>();
}

SessionItem TreeLibrary::item(const QString& id) const {
    if (const auto found = state->item(id))
        return *found;
    ADD_FAILURE() << "no loaded item " << id.toStdString();
    return {};
}

// Reads the session file, not the state. A missing file gives a default SessionMeta, so
// expectations fail instead of crashing.
SessionMeta TreeLibrary::stored(const QString& id) const {
    return SessionMeta::load(Paths::sessions() + u'/' + id).value_or(SessionMeta{});
}

void TreeLibrary::expectFiled(const std::vector<Filed>& places, const std::string& context) const {
    for (const auto& place : places) {
        const auto meta = stored(QString::fromUtf8(place.item));
        EXPECT_EQ(meta.projectId, QString::fromUtf8(place.projectId))
            << context << ": " << place.item;
        EXPECT_EQ(meta.groupId, place.groupId) << context << ": " << place.item;
    }
}

AppConfig TreeLibrary::storedConfig() const {
    return AppConfig::decode(TestHome::readFile(QStringLiteral("Vessamoor/config.json")))
        .value_or(AppConfig{});
}

// Returns groups in stored order, with children as "id<parentId" (for example "g-mid<g-top") and
// roots as a bare id. An unknown project yields an empty list.
QStringList TreeLibrary::tree(const QString& projectId) const {
    QStringList groups;
    if (const auto owner = state->project(projectId)) {
        for (const auto& group : owner->groups.value_or(QList<ItemGroup>{}))
            groups.append(group.parentId ? group.id + u'<' + *group.parentId : group.id);
    }
    return groups;
}

void TreeLibrary::forgetConfigFile() {
    QFile::remove(Paths::config());
}

bool TreeLibrary::configFileWritten() {
    return QFileInfo::exists(Paths::config());
}

TrashEntry TreeLibrary::lastEntry() const {
    // Reads the in-memory config, not the file on disk.
    const auto trash = state->config.trash.value_or(QList<TrashEntry>{});
    if (trash.isEmpty()) {
        ADD_FAILURE() << "the trash is empty";
        return {};
    }
    return trash.last();
}

TrashEntry TreeLibrary::entryNamed(const QString& name) const {
    for (const auto& entry : state->config.trash.value_or(QList<TrashEntry>{})) {
        if (entry.name == name)
            return entry;
    }
    ADD_FAILURE() << "no trash entry " << name.toStdString();
    return {};
}
