#include "library/config_store.h"

#include <cstdio>
#include <sys/stat.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include "library/file_io.h"
#include "library/paths.h"

namespace ConfigStore {

namespace {

// The configuration names the user's repositories and the pairing code: only its owner reads it.
constexpr int kConfigMode = 0600;

// The library holds recordings, mails and the pairing code: only its owner may enter it, also
// when the folder was made by an earlier version or by hand with looser permissions.
void createLibraryFolders() {
    const auto root = Paths::root();
    if (!QFileInfo::exists(root)) {
        QDir().mkpath(QFileInfo(root).path());
        ::mkdir(QFile::encodeName(root).constData(), 0700);
    }
    ::chmod(QFile::encodeName(root).constData(), 0700);
    QDir().mkpath(Paths::sessions());
}

bool somethingAt(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

std::optional<AppConfig> readStored() {
    const auto bytes = FileIO::readBytes(Paths::config(), FileIO::kDocumentLimit);
    return bytes ? AppConfig::decode(*bytes) : std::nullopt;
}

} // namespace

AppConfig load() {
    migrateLegacyData();
    createLibraryFolders();
    if (const auto stored = readStored())
        return *stored;
    const auto fallback = AppConfig::defaultDocument();
    if (!somethingAt(Paths::config()))
        (void)FileIO::writeAtomically(Paths::config(), fallback.encode(), kConfigMode);
    return fallback;
}

void migrateLegacyData() {
    const auto legacy = Paths::legacyRoot();
    const auto root = Paths::root();
    // Only a folder is moved: a stray file of that name must not take the library's place.
    if (!QFileInfo(legacy).isDir() || somethingAt(root))
        return;
    if (!QDir().rename(legacy, root))
        return;

    const auto oldPrefix = QDir(legacy).absolutePath() + u'/';
    const auto newPrefix = QDir(root).absolutePath() + u'/';
    const QDir sessions(Paths::sessions());
    // Symbolic links are not followed: a walk never leaves the library.
    const auto entries = sessions.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const auto& entry : entries) {
        for (const auto* name : {"output.txt", "context.md"}) {
            const auto path = sessions.filePath(entry) + u'/' + QLatin1String(name);
            auto text = FileIO::readText(path);
            if (!text || !text->contains(oldPrefix))
                continue;
            text->replace(oldPrefix, newPrefix);
            (void)FileIO::writeAtomically(path, text->toUtf8());
        }
    }
}

std::expected<std::optional<QString>, FileIO::WriteError> keepBrokenAside() {
    const auto path = Paths::config();
    if (!somethingAt(path) || readStored())
        return std::nullopt;
    const auto stamp
        = QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("yyyyMMdd-HHmmss"));
    auto aside = path + QStringLiteral(".broken-") + stamp;
    // Two broken files in one second: the second gets a number rather than replacing the first.
    for (int n = 2; somethingAt(aside); ++n)
        aside = path + QStringLiteral(".broken-") + stamp + u'-' + QString::number(n);
    if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0)
        return std::unexpected(FileIO::WriteError{path, errno});
    return aside;
}

FileIO::WriteResult save(const AppConfig& config) {
    if (const auto aside = keepBrokenAside(); !aside)
        return std::unexpected(aside.error());
    return FileIO::writeAtomically(Paths::config(), config.encode(), kConfigMode);
}

} // namespace ConfigStore
