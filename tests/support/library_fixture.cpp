/*
 * Writes the files of a small library under the temporary home (config.json, and each item's
 * session.json, result.json and status), encoded by the application's own types, and reads folder
 * trees back for comparison. The builders project, group and configWith only make values, which
 * writeConfig then stores. writeItem, writeResult and writeStatus all place their files in the
 * item folder that itemFile names relative to the home.
 */
#include "support/library_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "library/file_io.h"
#include "library/paths.h"
#include "support/test_home.h"

namespace LibraryFixture {

namespace {

// A file of the item's folder, relative to the temporary home.
QString itemFile(const QString& itemId, const QString& name) {
    return QStringLiteral("Vessamoor/sessions/%1/%2").arg(itemId, name);
}

} // namespace

Project project(const QString& id, const QString& name, QList<ItemGroup> groups) {
    Project result;
    result.id = id;
    result.name = name;
    // An empty list leaves `groups` at Project's default instead of setting it to an empty list.
    if (!groups.isEmpty())
        result.groups = groups;
    return result;
}

ItemGroup group(const QString& id, const QString& name, const std::optional<QString>& parentId,
    const std::optional<AIMode>& aiMode) {
    return ItemGroup{id, name, parentId, aiMode};
}

AppConfig configWith(const QList<Project>& projects) {
    auto config = AppConfig::defaultDocument();
    config.projects = projects;
    // Every configuration built here chooses Polish for the interface; tests that need English
    // change it afterwards.
    config.uiLanguage = QStringLiteral("pl");
    return config;
}

void writeConfig(const AppConfig& config) {
    TestHome::writeFile(QStringLiteral("Vessamoor/config.json"), config.encode());
}

void writeDomLibrary(const std::optional<QString>& aiBackend) {
    auto config = configWith({project(kDom, QStringLiteral("Dom"))});
    if (aiBackend)
        config.aiBackend = aiBackend;
    writeConfig(config);
}

QString writeItem(const QString& id, const QString& projectId,
    const std::optional<QString>& groupId, const QDateTime& startedAt,
    const std::function<void(SessionMeta&)>& adjust) {
    SessionMeta meta;
    meta.id = id;
    meta.projectId = projectId;
    // The id is copied into projectName as well; `adjust` can set a real name.
    meta.projectName = projectId;
    meta.kind = QStringLiteral("text");
    meta.startedAt = startedAt;
    meta.groupId = groupId;
    // `adjust` runs after every field is filled, so it can override any of them before encoding.
    if (adjust)
        adjust(meta);
    // The folder of the written session.json is returned, e.g. a path ending in
    // Vessamoor/sessions/a1 for id "a1".
    return QFileInfo(
        TestHome::writeFile(itemFile(id, QStringLiteral("session.json")), meta.encode()))
        .path();
}

void writeResult(const QString& itemId, const QStringList& changeRequestIds) {
    QStringList requests;
    for (const auto& id : changeRequestIds)
        requests.append(QStringLiteral(R"({"id":"%1","title":"Zmiana %1"})").arg(id));
    TestHome::writeFile(itemFile(itemId, QStringLiteral("result.json")),
        QStringLiteral(R"({"title":"Wynik","changeRequests":[%1]})")
            .arg(requests.join(u','))
            .toUtf8());
}

void writeStatus(const QString& itemId, const QByteArray& word) {
    const auto path = QDir(TestHome::path()).filePath(itemFile(itemId, QStringLiteral("status")));
    // The item folder is created first, so a status can be written for an item that has no
    // session.json yet.
    QDir().mkpath(QFileInfo(path).path());
    // A failed write is recorded as a non-fatal failure, and the test goes on.
    EXPECT_TRUE(FileIO::writeAtomically(path, word)) << qPrintable(path);
}

QStringList idsOf(const QList<SessionItem>& items) {
    QStringList ids;
    for (const auto& item : items)
        ids.append(item.id);
    return ids;
}

QMap<QString, QByteArray> contentsOf(const QString& folder) {
    QMap<QString, QByteArray> contents;
    // Hidden and System take in dot files and links of any kind; without FollowSymlinks the walk
    // does not descend through linked folders.
    QDirIterator walk(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QFileInfo entry(walk.next());
        const auto name = QDir(folder).relativeFilePath(entry.filePath());
        // Links are tested first because isFile is also true for a link to a file.
        if (entry.isSymLink())
            contents.insert(name, "-> " + entry.symLinkTarget().toUtf8());
        else if (entry.isFile())
            contents.insert(name, FileIO::readBytes(entry.filePath()).value_or(QByteArray()));
        else
            contents.insert(name + u'/', {});
    }
    return contents;
}

} // namespace LibraryFixture
