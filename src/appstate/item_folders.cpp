#include "appstate/app_state.h"

#include <QDir>
#include <QFileInfo>

#include "library/paths.h"

ItemFolder AppState::newItemDir(const QString& projectId, const QDateTime& date) const {
    auto project = projectId;
    // The id names one folder: a project id read from the configuration must not add levels.
    project.remove(u'_').remove(u'/').remove(QChar(u'\0'));
    const auto base = SessionMeta::newId(project, date);
    const QDir root(Paths::sessions());
    auto id = base;
    for (int suffix = 2; QFileInfo::exists(root.filePath(id)); ++suffix)
        id = base + u'-' + QString::number(suffix);
    const auto dir = root.filePath(id);
    // A failure shows later, when the first file is written into the folder.
    QDir().mkpath(dir + QStringLiteral("/screens"));
    return {id, dir};
}

void AppState::discardItemDir(const ItemFolder& folder) const {
    const QDir dir(folder.dir);
    dir.rmdir(QStringLiteral("screens"));
    QDir().rmdir(folder.dir);
}
