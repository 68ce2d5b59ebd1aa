#include "support/library_fixture.h"

#include <QDir>

#include "library/paths.h"
#include "support/test_home.h"

namespace LibraryFixture {

Project project(const QString& id, const QString& name, QList<ItemGroup> groups) {
    Project result;
    result.id = id;
    result.name = name;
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
    meta.projectName = projectId;
    meta.kind = QStringLiteral("text");
    meta.startedAt = startedAt;
    meta.groupId = groupId;
    if (adjust)
        adjust(meta);
    return QFileInfo(
        TestHome::writeFile(
            QStringLiteral("Vessamoor/sessions/%1/session.json").arg(id), meta.encode()))
        .path();
}

void writeResult(const QString& itemId, const QStringList& changeRequestIds) {
    QStringList requests;
    for (const auto& id : changeRequestIds)
        requests.append(QStringLiteral(R"({"id":"%1","title":"Zmiana %1"})").arg(id));
    TestHome::writeFile(QStringLiteral("Vessamoor/sessions/%1/result.json").arg(itemId),
        QStringLiteral(R"({"title":"Wynik","changeRequests":[%1]})")
            .arg(requests.join(u','))
            .toUtf8());
}

QStringList idsOf(const QList<SessionItem>& items) {
    QStringList ids;
    for (const auto& item : items)
        ids.append(item.id);
    return ids;
}

} // namespace LibraryFixture
