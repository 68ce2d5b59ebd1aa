#include "appstate/app_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent>

#include "library/background_pool.h"
#include "library/file_io.h"
#include "library/graphemes.h"
#include "library/localization.h"
#include "library/paths.h"
#include "library/when_finished.h"
#include "platform/file_manager.h"
#include "platform/runtime_dir.h"

namespace {

constexpr qsizetype kFileNameBytes = 255;

// The item's title as a file name: no folder separators, no control characters.
QString readableBaseName(const QString& title) {
    QString name;
    name.reserve(title.size());
    for (const auto c : title) {
        if (c.category() != QChar::Other_Control)
            name += c;
    }
    return name.replace(u'/', u'-').replace(u':', QStringLiteral(" -"));
}

// A hard link to the recording, so that no audio is duplicated; a copy where the cache lies on
// another volume, given the version of the recording it was copied from, so that it is known
// as current later. False when neither could be made.
bool makeReadableCopy(const QString& source, const FileIO::Version& version, const QString& path) {
    const auto target = QFile::encodeName(path);
    if (::linkat(AT_FDCWD, QFile::encodeName(source).constData(), AT_FDCWD, target.constData(),
            AT_SYMLINK_FOLLOW)
        == 0)
        return true;
    if (!FileIO::copyAtomically(source, path))
        return false;
    const timespec times[2] = {{0, UTIME_OMIT},
        {time_t(version.modifiedNs / 1000000000), long(version.modifiedNs % 1000000000)}};
    ::utimensat(AT_FDCWD, target.constData(), times, 0); // else copied afresh next time
    return true;
}

// Copies made under an earlier title or date format: only the current one is kept.
void removeOtherCopies(const QString& folder, const QString& current) {
    const QDir dir(folder);
    for (const auto& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (name != current)
            QFile::remove(dir.filePath(name));
    }
}

} // namespace

std::optional<QString> AppState::recordingFile(const SessionItem& target) const {
    if (target.meta.audioFile.isEmpty())
        return std::nullopt;
    const auto path = Paths::resolveInItem(target.dir, target.meta.audioFile);
    if (!path || !QFileInfo(*path).isFile())
        return std::nullopt;
    return path;
}

std::optional<QString> AppState::exportableAudio(const SessionItem& target) const {
    const auto source = recordingFile(target);
    const auto cache = RuntimeDir::cachePath();
    if (!source || !Paths::isPathComponent(target.id) || cache.isEmpty())
        return std::nullopt;
    const auto folder = cache + QStringLiteral("/Vessamoor-eksport/") + target.id;
    QDir().mkpath(folder);

    const auto extension = QFileInfo(*source).suffix();
    const auto ending = QStringLiteral(" – ")
        + UILang::locale().toString(
            target.meta.startedAt.toLocalTime(), QStringLiteral("d MMM yyyy"))
        + (extension.isEmpty() ? QString() : u'.' + extension);
    const auto room = kFileNameBytes - ending.toUtf8().size();
    if (room < 0)
        return std::nullopt;
    const auto name = Graphemes::fitUtf8(readableBaseName(target.title()), room) + ending;
    const auto path = folder + u'/' + name;
    // The recording as it is now: one finished or replaced since the copy was made (a note
    // finished once its disk had room again) is handed out afresh. Taken before any copying,
    // so a copy of a recording changing meanwhile is never taken for current.
    const auto version = FileIO::versionOf(*source);
    if (!version)
        return std::nullopt;
    if (FileIO::versionOf(path) == version)
        return path;
    QFile::remove(path);
    const bool made = makeReadableCopy(*source, *version, path);
    removeOtherCopies(folder, name);
    if (!made)
        return std::nullopt;
    return path;
}

QFuture<void> AppState::saveAudio(const SessionItem& target, const QString& destination) {
    const auto copy = exportableAudio(target);
    if (!copy)
        return QtFuture::makeReadyFuture();
    const auto copied = QtConcurrent::run(BackgroundPool::instance(), 
        [source = *copy, destination] { return FileIO::copyAtomically(source, destination); });
    return whenFinished(copied, this, [this](const FileIO::WriteResult& result) {
        if (!result)
            showError(
                L(QStringLiteral("Nie udało się zapisać: {}"), {result.error().description()}));
    });
}

void AppState::revealInFileManager(const SessionItem& target) const {
    const auto& note = target.outputPath;
    FileManager::reveal(note && QDir::isAbsolutePath(*note) ? *note : target.dir);
}
