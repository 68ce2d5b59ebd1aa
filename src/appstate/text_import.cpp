// Loose text becomes a text item; the clipboard's contents become items of the current page.
#include "appstate/app_state.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include "appstate/scratch_folder.h"
#include "capture/sounds.h"
#include "library/file_io.h"
#include "library/graphemes.h"
#include "library/localization.h"

namespace {

constexpr int kTitleLength = 60;

// The first line that is not empty, cut to its first 60 characters.
std::optional<QString> textTitle(const QString& text) {
    for (const auto& line : text.split(u'\n')) {
        if (!line.isEmpty())
            return Graphemes::cut(line, kTitleLength).value_or(line);
    }
    return std::nullopt;
}

// Files copied in a file manager: the URI list, and GNOME's own list ("copy" or "cut", then one
// URL a line).
QStringList copiedFiles(const QMimeData& contents) {
    QStringList files;
    const auto add = [&](const QUrl& url) {
        if (url.isLocalFile() && !files.contains(url.toLocalFile()))
            files.append(url.toLocalFile());
    };
    for (const auto& url : contents.urls())
        add(url);
    const auto gnome
        = QString::fromUtf8(contents.data(QStringLiteral("x-special/gnome-copied-files")));
    for (const auto& line : gnome.split(u'\n', Qt::SkipEmptyParts).mid(1))
        add(QUrl(line.trimmed()));
    return files;
}

} // namespace

void AppState::importText(
    const QString& text, const QString& projectId, const std::optional<QString>& groupId) {
    const auto now = QDateTime::currentDateTime();
    const auto folder = newItemDir(projectId, now);

    SessionMeta meta;
    meta.id = folder.id;
    meta.projectId = projectId;
    meta.projectName = project(projectId) ? project(projectId)->name : QString();
    meta.kind = QStringLiteral("text");
    meta.startedAt = now;
    meta.groupId = groupId;
    meta.title = textTitle(text);
    // The text exists nowhere else: when it cannot be stored, the user is told and no empty
    // item is left behind.
    auto saved = FileIO::writeAtomically(folder.dir + QStringLiteral("/text.txt"), text.toUtf8());
    if (saved)
        saved = meta.save(folder.dir);
    if (!saved) {
        QDir(folder.dir).removeRecursively();
        showSaveFailed(saved.error());
        return;
    }
    process(folder, config.autoAnalyze.value_or(true));
    if (!recording.isRecording) {
        editing.focusNoteFor = folder.id;
        setNav(Nav::item(folder.id));
    }
}

void AppState::pasteFromClipboard() {
    if (const auto* contents = QGuiApplication::clipboard()->mimeData())
        paste(*contents);
    else
        paste(QMimeData());
}

void AppState::paste(const QMimeData& contents) {
    const auto place = target(nav);
    if (!place)
        return;

    if (const auto files = copiedFiles(contents); !files.isEmpty()) {
        importFiles(files, place->projectId, place->groupId);
        return;
    }

    if (contents.hasImage()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (qvariant_cast<QImage>(contents.imageData()).save(&buffer, "PNG")) {
            importPastedImage(png, *place);
            return;
        }
    }

    if (const auto text = contents.text(); !text.isEmpty()) {
        importText(text, place->projectId, place->groupId);
        return;
    }
    Sounds::play(Sound::alert);
}

QCoro::Task<> AppState::importPastedImage(QByteArray png, Place place) {
    // A folder of its own for every paste, so a second paste cannot replace the picture while
    // the first is still being stored; it goes once the import has copied it.
    const auto folder = makeScratchFolder(QStringLiteral("paste-"));
    const auto file = folder->filePath(L(QStringLiteral("Wklejony obraz.png")));
    if (!folder->isValid() || !FileIO::writeAtomically(file, png)) {
        showSaveFailed(file);
        co_return;
    }
    const QStringList files{file};
    co_await importFiles(files, place.projectId, place.groupId);
}
