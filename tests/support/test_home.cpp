/*
 * Small file helpers for tests, rooted at the HOME that the test main points at a temporary
 * folder, plus lookups into a fixtures folder whose location is fixed at build time.
 */
#include "support/test_home.h"

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace TestHome {

QString path() {
    return qEnvironmentVariable("HOME");
}

QString writeFile(const QString& relativePath, const QByteArray& contents) {
    const auto full = QDir(path()).filePath(relativePath);
    // Missing parent folders are created first; if the open fails nothing is written, but the path
    // is still returned.
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    if (file.open(QIODevice::WriteOnly))
        file.write(contents);
    return full;
}

QString writeExecutable(const QString& relativePath, const QByteArray& contents) {
    const auto full = writeFile(relativePath, contents);
    QFile::setPermissions(full, QFile::permissions(full) | QFileDevice::ExeOwner);
    return full;
}

QByteArray readFile(const QString& relativePath) {
    QFile file(QDir(path()).filePath(relativePath));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void makeOld(const QString& fullPath) {
    // Both access and modification times go back an hour, in whole seconds.
    const timespec anHourAgo{::time(nullptr) - 3600, 0};
    const timespec times[2] = {anHourAgo, anHourAgo};
    ::utimensat(AT_FDCWD, QFile::encodeName(fullPath).constData(), times, AT_SYMLINK_NOFOLLOW);
}

QString fixture(const QString& relativePath) {
    return QDir(QStringLiteral(VESSAMOOR_FIXTURES_DIR)).filePath(relativePath);
}

QString golden(const QString& relativePath, const QString& placeholder, const QString& value) {
    QFile file(fixture(relativePath));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("missing fixture ") + relativePath;
    auto text = QString::fromUtf8(file.readAll());
    if (!placeholder.isEmpty())
        text.replace(u'@' + placeholder + u'@', value);
    return text;
}

} // namespace TestHome
