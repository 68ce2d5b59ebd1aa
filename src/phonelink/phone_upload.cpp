/*
 * Streams a phone upload into a fresh folder under the library root and hands it to PhoneImport.
 * receiveAndImport parses the header and checks disk space. It then creates the folder and
 * receives the recording, then each attachment in order, over the same connection. Finally it
 * imports and replies once. A scope guard removes the folder on every exit after it was created.
 * The connection is held as a QPointer and checked after each await, because it can be destroyed
 * while the coroutine is suspended.
 */
#include "phonelink/phone_upload.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QUuid>

#include <QCoro/QCoroSignal>

#include "appstate/app_state.h"
#include "library/paths.h"
#include "library/short_date_formatter.h"
#include "phonelink/phone_connection.h"
#include "phonelink/phone_import.h"
#include "phonelink/upload_request.h"

namespace {

const QJsonObject kRefused{{QStringLiteral("ok"), false}};

// When the volume cannot be queried the upload is allowed. Otherwise the total plus the 512 MiB
// margin must fit: a 100 MiB upload needs 612 MiB free.
bool fitsOnDisk(qint64 bytes) {
    const QStorageInfo volume(Paths::root());
    return !volume.isValid() || bytes + PhoneUpload::kSpaceMargin <= volume.bytesAvailable();
}

// The parent is limited to owner access, and each upload gets its own subfolder named by an
// uppercase UUID. mkdir, unlike mkpath, fails if that folder already exists.
std::optional<QString> makeFolder() {
    const auto parent = PhoneUpload::uploadsFolder();
    if (!QDir().mkpath(parent))
        return std::nullopt;
    QFile::setPermissions(parent, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const auto folder = parent + QStringLiteral("/vessamoor-phone-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (!QDir().mkdir(folder))
        return std::nullopt;
    return folder;
}

// Starts streaming the given byte count into the file and suspends until the connection's received
// signal, returning its completeness flag.
QCoro::Task<bool> receive(QPointer<PhoneConnection> connection, QFile& file, qint64 bytes) {
    if (!connection)
        co_return false;
    connection->receive(&file, bytes);
    const bool complete = co_await qCoro(connection.data(), &PhoneConnection::received);
    co_return complete;
}

} // namespace

namespace PhoneUpload {

QString uploadsFolder() {
    return Paths::root() + QStringLiteral("/.phone-uploads");
}

void removeLeftovers() {
    // Never through a link: it would empty whatever folder the link leads to.
    const QFileInfo folder(uploadsFolder());
    if (folder.isDir() && !folder.isSymLink())
        QDir(folder.filePath()).removeRecursively();
}

QCoro::Task<Outcome> receiveAndImport(
    AppState& state, QPointer<PhoneConnection> connection, QJsonObject header) {
    // The announced count is taken before parsing, so a refusal can pass along every byte the
    // phone said it would send even when the header is invalid.
    const auto announced = UploadRequest::announcedBytes(header);
    const auto request = UploadRequest::from(header);
    const auto folder = request && fitsOnDisk(request->totalBytes()) ? makeFolder() : std::nullopt;
    if (!folder) {
        connection->reply(kRefused, announced);
        co_return {};
    }
    // The guard captures the optional by reference and runs when the coroutine finishes, after the
    // import and the reply.
    const auto removeFolder = qScopeGuard([&folder] { QDir(*folder).removeRecursively(); });

    QFile recording(*folder + u'/' + request->fileName);
    if (!recording.open(QIODevice::WriteOnly)) {
        connection->reply(kRefused, announced);
        co_return {};
    }
    // A zero-size recording still leaves an empty file, which is what gets imported.
    if (request->size > 0) {
        const bool complete = co_await receive(connection, recording, request->size);
        // An incomplete recording closes the connection without any reply.
        if (!complete) {
            if (connection)
                connection->drop();
            co_return {};
        }
    }
    recording.close();

    QList<PhoneImport::Photo> photos;
    // Unread starts at the total minus the recording and drops by each attachment opened. For a
    // 10-byte total with a 6-byte recording and attachments of 3 and 1, it reaches 0. If a file
    // cannot be opened the loop stops, and the rest stays counted.
    qint64 unread = request->totalBytes() - request->size;
    for (qsizetype i = 0; i < request->attachments.size(); ++i) {
        const auto& attachment = request->attachments[i];
        QFile file(*folder + u'/' + attachment.fileName);
        if (!file.open(QIODevice::WriteOnly))
            break;
        unread -= attachment.size;
        // Zero-size attachments count as complete without reading. An incomplete one is left out
        // of photos but the loop goes on, and each photo keeps its original index.
        const bool complete
            = attachment.size < 1 || co_await receive(connection, file, attachment.size);
        file.close();
        if (complete)
            photos.append({file.fileName(), attachment.t, int(i)});
    }

    // Read before the import awaits, since recording can start or stop while it runs.
    const bool whileRecording = state.recording.isRecording;
    const auto imported = co_await PhoneImport::run(state, recording.fileName(), *request, photos);
    if (connection) {
        connection->reply(QJsonObject{{QStringLiteral("ok"), imported.has_value()},
                              {QStringLiteral("id"), imported ? imported->id : QString()}},
            unread);
    }
    if (!imported)
        co_return {};
    state.phone.lastReceived = imported->title + QStringLiteral(" · ")
        + ShortDateFormatter::shared().format(QDateTime::currentDateTime());
    emit state.phoneChanged();
    co_return Outcome{true, whileRecording};
}

} // namespace PhoneUpload
