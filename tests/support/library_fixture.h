#pragma once

#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>

#include "library/app_config.h"
#include "library/session_item.h"
#include "library/session_meta.h"

// Builds small libraries under the temporary home for AppState tests.
namespace LibraryFixture {

Project project(const QString& id, const QString& name, QList<ItemGroup> groups = {});
ItemGroup group(const QString& id, const QString& name,
    const std::optional<QString>& parentId = std::nullopt,
    const std::optional<AIMode>& aiMode = std::nullopt);

void writeConfig(const AppConfig& config);
AppConfig configWith(const QList<Project>& projects);

// The project of the one-project library below.
inline const QString kDom = QStringLiteral("dom");
// Project "Dom" (kDom) alone in the library, on `aiBackend` when one is named.
void writeDomLibrary(const std::optional<QString>& aiBackend = std::nullopt);

// Writes sessions/<id>/session.json and returns the folder.
QString writeItem(const QString& id, const QString& projectId,
    const std::optional<QString>& groupId = std::nullopt,
    const QDateTime& startedAt = QDateTime(QDate(2024, 3, 2), QTime(9, 5), Qt::UTC),
    const std::function<void(SessionMeta&)>& adjust = {});

// Writes result.json with the given change request ids.
void writeResult(const QString& itemId, const QStringList& changeRequestIds);

// Writes the item's status file with `word` ("done", "ready", …) as the processing script
// does: a new file renamed over the old one, so the item folder is stamped anew.
void writeStatus(const QString& itemId, const QByteArray& word);

// The items' ids, in their order.
QStringList idsOf(const QList<SessionItem>& items);

// Every entry under `folder`, links not followed, by its path relative to the folder: a file
// with its bytes, a link with its target, a folder as itself ("name/"). What an action must
// leave as it was compares equal before and after.
QMap<QString, QByteArray> contentsOf(const QString& folder);

} // namespace LibraryFixture
