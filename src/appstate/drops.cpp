// Everything dropped on a page, a sidebar row or an item: read while the drop event lasts,
// handled once it has returned.
#include "appstate/app_state.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QMimeDatabase>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include "appstate/item_drag.h"
#include "appstate/material_type.h"
#include "appstate/scratch_folder.h"
#include "library/file_io.h"
#include "library/localization.h"
#include "library/paths.h"

namespace {

// Four characters of a new UUID, to tell apart the copies of one drop.
QString shortUuid() {
    // Written with its hex digits uppercased, as in "Plik 3FA9.png" for a saved image.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).left(4).toUpper();
}

// Data a mail program offers as a message.
bool isMessageFormat(const QString& format) {
    // Any format merely containing "email" or "message" counts as well, so whichever comes first
    // in the drop's format order decides.
    return format == QLatin1String("message/rfc822") || format.contains(QLatin1String("email"))
        || format.contains(QLatin1String("message"));
}

// A format whose data can be stored as a file of its own: media, PDF or other binary data, but
// neither text nor a link, nor Qt's or our own internal formats.
std::optional<QMimeType> fileFormat(const QString& format) {
    if (format.startsWith(QLatin1String("application/x-qt")) || format == ItemDrag::mimeType())
        return std::nullopt;
    const auto type = QMimeDatabase().mimeTypeForName(format);
    // Types the MIME database derives from text/plain are refused here; text is handled by
    // readDrop's own text branch.
    if (!type.isValid() || type.inherits(QStringLiteral("text/plain")))
        return std::nullopt;
    static const QStringList kTopLevels{QStringLiteral("audio/"), QStringLiteral("video/"),
        QStringLiteral("image/"), QStringLiteral("application/")};
    // Only these four top-level kinds pass: "audio/mpeg" would, "model/obj" would not.
    if (!std::any_of(kTopLevels.cbegin(), kTopLevels.cend(),
            [&](const QString& top) { return type.name().startsWith(top); }))
        return std::nullopt;
    return type;
}

// A file name as the drop log quotes it: one line, quotes and backslashes escaped.
QString quotedName(const QString& name) {
    QString quoted = QStringLiteral("\"");
    for (const QChar c : name) {
        // A name a"b followed by a newline is logged as "a\"b\x0a": control characters become two
        // hex digits, so each drop stays one log line.
        if (c == u'"' || c == u'\\')
            quoted += u'\\' + QString(c);
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            quoted += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            quoted += c;
    }
    return quoted + u'"';
}

// Only base names are logged, never full paths; a log that cannot be opened is skipped without any
// message.
void appendDropLog(const Place& place, const QString& types, const QStringList& files,
    qsizetype texts, qsizetype moves) {
    QStringList names;
    for (const auto& file : files)
        names.append(quotedName(QFileInfo(file).fileName()));
    // The time is taken in UTC, so the literal "+0000" matches it.
    const auto line
        = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        + QStringLiteral(" +0000 target=") + place.projectId + u'/'
        + place.groupId.value_or(QStringLiteral("-")) + QStringLiteral(" types=[") + types
        + QStringLiteral("] urls=[") + names.join(QStringLiteral(", ")) + QStringLiteral("] texts=")
        + QString::number(texts) + QStringLiteral(" moves=") + QString::number(moves) + u'\n';
    QFile log(Paths::root() + QStringLiteral("/drop.log"));
    if (log.open(QIODevice::WriteOnly | QIODevice::Append))
        log.write(line.toUtf8());
}

} // namespace

// Picks one kind of content in a fixed order (own item rows, local files, a message, plain text,
// an image, one binary format), and the first kind that applies returns the payload.
AppState::DropPayload AppState::readDrop(const QMimeData& data, bool fromThisProcess) const {
    DropPayload payload;
    payload.types = data.formats().join(u',');

    // An item row of this process moves its item; any other such text is just text.
    if (const auto ids = fromThisProcess ? ItemDrag::decode(&data) : std::nullopt) {
        for (const auto& id : *ids) {
            if (item(id))
                payload.itemIds.append(id);
        }
        if (!payload.itemIds.isEmpty())
            return payload;
    }

    // Remote URLs are ignored, so a drop of only web links goes on to the other formats.
    for (const auto& url : data.urls()) {
        if (url.isLocalFile())
            payload.files.append(url.toLocalFile());
    }
    if (!payload.files.isEmpty())
        return payload;

    const auto formats = data.formats();
    for (const auto& format : formats) {
        // The bytes are taken even when empty; finishDrop then leaves such a copy out.
        if (isMessageFormat(format)) {
            payload.copies.append(
                {L(QStringLiteral("Plik")) + u' ' + shortUuid() + QStringLiteral(".eml"),
                    data.data(format)});
            return payload;
        }
    }

    const auto offers = [&](QLatin1String prefix) {
        return std::any_of(formats.cbegin(), formats.cend(),
            [&](const QString& format) { return format.startsWith(prefix); });
    };
    // Plain text only: QMimeData would also give a URI list as text.
    const bool offersText = offers(QLatin1String("text/plain"));
    // With both text and an image offered, neither this branch nor the image one runs: for
    // text/plain plus image/png the loop below stores the raw image/png bytes.
    if (offersText && !offers(QLatin1String("image/"))) {
        if (const auto text = data.text(); !text.isEmpty())
            payload.texts.append(text);
        // Returns even for empty text, which then ends in the error message of finishDrop.
        return payload;
    }

    if (data.hasImage() && !offersText) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // A failed PNG encoding leaves the payload empty rather than trying the other formats.
        if (qvariant_cast<QImage>(data.imageData()).save(&buffer, "PNG"))
            payload.copies.append({L(QStringLiteral("Obraz {}.png"), {shortUuid()}), png});
        return payload;
    }

    for (const auto& format : formats) {
        if (const auto type = fileFormat(format)) {
            // A type without a known suffix is saved with ".dat".
            const auto suffix = type->preferredSuffix().isEmpty() ? QStringLiteral("dat")
                                                                  : type->preferredSuffix();
            payload.copies.append({L(QStringLiteral("Plik")) + u' ' + shortUuid() + u'.' + suffix,
                data.data(format)});
            return payload;
        }
    }
    return payload;
}

// An item dropped onto supplies the place, overriding projectId and groupId; true is returned
// before any of the drop is handled.
bool AppState::handleDrop(const QMimeData& data, bool fromThisProcess, const QString& projectId,
    const std::optional<QString>& groupId, const std::optional<SessionItem>& onto) {
    auto payload = readDrop(data, fromThisProcess);
    const auto place
        = onto ? Place{onto->meta.projectId, onto->meta.groupId} : Place{projectId, groupId};
    const auto ontoId = onto ? std::optional(onto->id) : std::nullopt;
    // Messages, file dialogs and child processes wait until the drop event has returned.
    QTimer::singleShot(0, this, [this, payload = std::move(payload), place, ontoId] {
        finishDrop(payload, place, ontoId);
    });
    return true;
}

QCoro::Task<> AppState::finishDrop(
    DropPayload payload, Place place, std::optional<QString> ontoId) {
    // Each drop gets its own scratch folder; a copy is kept only if that folder is valid, its
    // bytes are non-empty and the atomic write succeeds.
    const auto scratch = makeScratchFolder(QStringLiteral("twf-drop-"));
    auto files = payload.files;
    for (const auto& copy : payload.copies) {
        const auto path = scratch->filePath(copy.name);
        if (scratch->isValid() && !copy.bytes.isEmpty()
            && FileIO::writeAtomically(path, copy.bytes))
            files.append(path);
    }
    // Logged before the emptiness check, so drops that yield nothing are recorded too.
    appendDropLog(place, payload.types, files, payload.texts.size(), payload.itemIds.size());

    if (files.isEmpty() && payload.texts.isEmpty() && payload.itemIds.isEmpty()) {
        showError(L(QStringLiteral("Nie udało się odczytać upuszczonego elementu. Spróbuj "
                                   "przeciągnąć plik z menedżera plików albo użyj „Dodaj "
                                   "materiał…”.\n\n(typy: {})"),
            {payload.types}));
        co_return;
    }

    // Dropping onto the inbox moves nothing; elsewhere only items whose project or group differs
    // are reassigned.
    if (place.projectId != kInboxId) {
        for (const auto& id : payload.itemIds) {
            const auto moved = item(id);
            if (moved
                && (moved->meta.projectId != place.projectId
                    || moved->meta.groupId != place.groupId))
                assign(*moved, place.projectId, place.groupId);
        }
    }

    if (!files.isEmpty()) {
        const auto onto = ontoId ? item(*ontoId) : std::nullopt;
        const bool anyImage = std::any_of(files.cbegin(), files.cend(), MaterialType::isImage);
        const bool anyRecording
            = std::any_of(files.cbegin(), files.cend(), MaterialType::isRecording);
        // Images dropped onto an item become its screens, but any recording among the files sends
        // everything through the ordinary import into the place.
        if (onto && anyImage && !anyRecording)
            co_await addScreens(files, *onto);
        else
            co_await importFiles(files, place.projectId, place.groupId);
    }

    // Texts are imported only after the files have finished.
    for (const auto& text : payload.texts) {
        if (!text.isEmpty())
            importText(text, place.projectId, place.groupId);
    }
}
