/*
 * Finds installed files under a folder that starts as the executable's; a path is returned only
 * when it names an existing file there.
 */
#include "library/resource_folder.h"

#include <QCoreApplication>
#include <QFileInfo>

ResourceFolder::ResourceFolder()
    : m_path(QCoreApplication::applicationDirPath()) {
}

std::optional<QString> ResourceFolder::file(const QString& relativePath) const {
    if (m_path.isEmpty())
        return std::nullopt;
    const QFileInfo file(m_path + u'/' + relativePath);
    if (!file.isFile())
        return std::nullopt;
    return file.absoluteFilePath();
}
