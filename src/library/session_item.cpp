/*
 * Reads an item folder into a SessionItem and derives what the library shows of it. read gathers
 * session.json, which alone decides whether the folder is an item, and the optional output.txt,
 * status word, result.json and the "done" list of state.json into a Stored, with the status left
 * open. deriveStatus turns the stored word plus the current recording and running ids into a
 * status, so a caller can redo statuses without reading the folder again; load runs both in that
 * order. The other members build titles, labels and icons from the record, or read small files of
 * the folder anew on each call.
 */
#include "library/session_item.h"

#include <QLocale>
#include <QMap>

#include "library/file_io.h"
#include "library/json_fields.h"
#include "library/localization.h"
#include "library/paths.h"

using nlohmann::json;

namespace SessionStatuses {

// Every named enumerator returns inside the switch, so the final empty label is reached only by a
// value outside them.
QString label(SessionStatus status) {
    switch (status) {
    case SessionStatus::recording:
        return L(QStringLiteral("Nagrywanie"));
    case SessionStatus::transcribing:
        return L(QStringLiteral("Transkrypcja…"));
    case SessionStatus::analyzing:
        return L(QStringLiteral("Claude analizuje…"));
    case SessionStatus::ready:
        return L(QStringLiteral("Gotowe do analizy"));
    case SessionStatus::done:
        return L(QStringLiteral("Gotowe"));
    case SessionStatus::error:
        return L(QStringLiteral("Błąd"));
    case SessionStatus::notProcessed:
        return L(QStringLiteral("Nieprzetworzone"));
    case SessionStatus::waitingForSpace:
        return L(QStringLiteral("Czeka na miejsce na dysku"));
    }
    return {};
}

} // namespace SessionStatuses

namespace {

// A status word, and the path that output.txt holds, are short: anything longer is not one.
constexpr qint64 kStatusLimit = 64;
constexpr qint64 kOutputPathLimit = 4096;

// Absent when the file cannot be read as text; otherwise its text with the surrounding whitespace
// removed, so a word written as "done\n" compares equal to "done".
std::optional<QString> readTrimmed(const QString& dir, const char* name, qint64 limit) {
    const auto text = FileIO::readTextInItem(dir, QLatin1String(name), limit);
    return text ? std::optional(text->trimmed()) : std::nullopt;
}

// output.txt holds one path: only its first line is read, never more than a path can be long.
std::optional<QString> readOutputPath(const QString& dir) {
    // Without a resolvable path or a readable head the item has no output path.
    const auto path = Paths::resolveInItem(dir, QStringLiteral("output.txt"));
    auto head = path ? FileIO::readHead(*path, kOutputPathLimit) : std::nullopt;
    if (!head)
        return std::nullopt;
    // Only the bytes before the first newline are kept, so "/notes/x.md\nmore" yields
    // "/notes/x.md", and only that line is decoded.
    if (const auto end = head->indexOf('\n'); end >= 0)
        head->truncate(end);
    const auto text = FileIO::decodeText(*head);
    return text ? std::optional(text->trimmed()) : std::nullopt;
}

// A missing, unreadable or undecodable state.json, or one without "done", gives an empty set, so
// every change request counts as open; repeated ids collapse into one.
QSet<QString> readDoneCRs(const QString& dir) {
    const auto bytes
        = FileIO::readInItem(dir, QStringLiteral("state.json"), FileIO::kSmallFileLimit);
    const auto state
        = bytes ? Json::decode<QMap<QString, QStringList>, json>(*bytes) : std::nullopt;
    if (!state)
        return {};
    const auto done = state->value(QStringLiteral("done"));
    return QSet<QString>(done.cbegin(), done.cend());
}

// The last component of a relative path, as a file name ("files/offer.pdf" → "offer.pdf").
QString lastPathComponent(const QString& path) {
    // Empty parts are skipped, so a trailing slash does not yield an empty name; a path made only
    // of slashes gives no parts and is returned as it stands.
    const auto parts = path.split(u'/', Qt::SkipEmptyParts);
    return parts.isEmpty() ? path : parts.last();
}

// An empty file counts as absent, which lets bodyText fall back from body.txt to text.txt.
std::optional<QString> nonEmptyText(const QString& dir, const char* name) {
    auto text = FileIO::readTextInItem(dir, QLatin1String(name));
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

// The status is derived under the record's own id, not under a folder name the cache may list the
// item by.
std::optional<SessionItem> SessionItem::load(const QString& dir,
    const std::optional<QString>& recordingId, const QSet<QString>& runningIds) {
    auto stored = read(dir);
    if (!stored)
        return std::nullopt;
    stored->item.status = deriveStatus(*stored, stored->item.id, recordingId, runningIds);
    return std::move(stored->item);
}

// Only session.json is required: a missing status file leaves an empty word, which matches no word
// in deriveStatus, and missing output.txt, result.json or state.json leave their fields empty.
std::optional<SessionItem::Stored> SessionItem::read(const QString& dir) {
    auto meta = SessionMeta::load(dir);
    if (!meta)
        return std::nullopt;
    Stored stored;
    auto& item = stored.item;
    item.id = meta->id;
    item.dir = dir;
    item.outputPath = readOutputPath(dir);
    stored.statusWord = readTrimmed(dir, "status", kStatusLimit).value_or(QString());
    if (const auto bytes = FileIO::readInItem(dir, QStringLiteral("result.json")))
        item.result = NoteResult::decode(*bytes);
    item.doneCRs = readDoneCRs(dir);
    // Moved only after its id was copied into item.id above.
    item.meta = std::move(*meta);
    return stored;
}

// Without a running child, a "transcribing" or "analyzing" word is stale and shows as error.
SessionStatus SessionItem::deriveStatus(const Stored& stored, const QString& id,
    const std::optional<QString>& recordingId, const QSet<QString>& runningIds) {
    // Recording wins over whatever word the folder holds.
    if (recordingId && *recordingId == id)
        return SessionStatus::recording;
    const bool running = runningIds.contains(id);
    const auto& word = stored.statusWord;
    if (word == u"done")
        return SessionStatus::done;
    if (word == u"ready")
        return SessionStatus::ready;
    if (word == u"error")
        return SessionStatus::error;
    if (word == u"transcribing")
        return running ? SessionStatus::transcribing : SessionStatus::error;
    if (word == u"analyzing")
        return running ? SessionStatus::analyzing : SessionStatus::error;
    // No recognised word (an empty or unknown one) but an output path means the note was exported,
    // so it counts as done.
    if (stored.item.outputPath)
        return SessionStatus::done;
    // Example: an empty word, no output.txt and the id in runningIds gives transcribing; the same
    // item with no running child gives notProcessed.
    return running ? SessionStatus::transcribing : SessionStatus::notProcessed;
}

// An empty title string falls through just as an absent one does.
QString SessionItem::title() const {
    if (meta.title && !meta.title->isEmpty())
        return *meta.title;
    if (result && result->title && !result->title->isEmpty())
        return *result->title;

    const auto& kind = meta.kind;
    if (kind == u"email")
        return L(QStringLiteral("Mail"));
    if (kind == u"text")
        return L(QStringLiteral("Tekst"));
    if (kind == u"file") {
        // The name of the first attached file, e.g. "files/offer.pdf" shows as "offer.pdf".
        if (meta.files && !meta.files->isEmpty())
            return lastPathComponent(meta.files->first());
        return L(QStringLiteral("Plik"));
    }
    if (kind == u"image")
        return L(QStringLiteral("Obraz"));
    if (kind == u"pin")
        return L(QStringLiteral("Przypięte z ekranu"));

    // The start time in local time, formatted with the interface locale; used for imports and for
    // every kind not matched above, notes and unknown words alike.
    const auto date
        = UILang::locale().toString(meta.startedAt.toLocalTime(), QStringLiteral("d MMM, HH:mm"));
    if (kind == u"import")
        return L(QStringLiteral("Nagranie · {}"), {date});
    return L(QStringLiteral("Notatka · {}"), {date});
}

QString SessionItem::folderName() const {
    return lastPathComponent(dir);
}

QString SessionItem::distinctTitle() const {
    // Example: title "Mail" in folder "A-2" listed by that folder gives "Mail · A-2".
    if (!listedByFolder())
        return title();
    return title() + distinctEnd(folderName());
}

KeptPart SessionItem::distinctPart() const {
    if (!listedByFolder())
        return {};
    // Built from the title's length and the length of the added end: for "Mail" and folder "A-2"
    // that is 4 and 6 (" · A-2").
    return {title().size(), distinctEnd(folderName()).size()};
}

QString SessionItem::distinctEnd(const QString& folderName) {
    return QStringLiteral(" · ") + folderName;
}

QString SessionItem::withFolder(const QString& name, const QString& folderName) {
    const auto end = distinctEnd(folderName);
    // Applying it twice adds the end once: "Report" with folder "A-2" gives "Report · A-2", and
    // that result is returned unchanged.
    return name.endsWith(end) ? name : name + end;
}

size_t SessionItem::titleHash() const {
    const auto& files = meta.files;
    // Absent and empty titles both hash as an empty string, matching title(), which treats them
    // alike; the whole first file path is hashed, not just its last component.
    return qHashMulti(0, meta.title.value_or(QString()),
        result ? result->title.value_or(QString()) : QString(), meta.kind,
        files && !files->isEmpty() ? files->first() : QString(),
        meta.startedAt.toMSecsSinceEpoch());
}

QString SessionItem::kindLabel() const {
    static const QMap<QString, QString> labels{
        {QStringLiteral("note"), QStringLiteral("Notatka głosowa")},
        {QStringLiteral("import"), QStringLiteral("Nagranie")},
        {QStringLiteral("email"), QStringLiteral("Mail")},
        {QStringLiteral("text"), QStringLiteral("Tekst")},
        {QStringLiteral("file"), QStringLiteral("Plik")},
        {QStringLiteral("image"), QStringLiteral("Obraz")},
        {QStringLiteral("pin"), QStringLiteral("Przypięte")},
    };
    const auto it = labels.constFind(meta.kind);
    // An unknown kind word is returned as written, without passing through L.
    return it == labels.cend() ? meta.kind : L(*it);
}

std::optional<QString> SessionItem::bodyText() const {
    // Reads the folder on every call; nothing is cached in the item.
    if (auto body = nonEmptyText(dir, "body.txt"))
        return body;
    return nonEmptyText(dir, "text.txt");
}

QList<NoteResult::ChangeRequest> SessionItem::openCRs() const {
    QList<NoteResult::ChangeRequest> open;
    // Without a result or a change request list there is nothing open.
    if (!result || !result->changeRequests)
        return open;
    for (const auto& request : *result->changeRequests) {
        if (!doneCRs.contains(request.id))
            open.append(request);
    }
    return open;
}

std::optional<QString> SessionItem::transcriptLang() const {
    return readTrimmed(dir, "transcript.lang", FileIO::kSmallFileLimit);
}

QString SessionItem::languageName(const QString& code) {
    static const QMap<QString, QString> names{
        {QStringLiteral("pl"), QStringLiteral("Polski")},
        {QStringLiteral("en"), QStringLiteral("Angielski")},
        {QStringLiteral("de"), QStringLiteral("Niemiecki")},
        {QStringLiteral("uk"), QStringLiteral("Ukraiński")},
        {QStringLiteral("cs"), QStringLiteral("Czeski")},
        {QStringLiteral("sk"), QStringLiteral("Słowacki")},
        {QStringLiteral("ru"), QStringLiteral("Rosyjski")},
        {QStringLiteral("es"), QStringLiteral("Hiszpański")},
        {QStringLiteral("fr"), QStringLiteral("Francuski")},
        {QStringLiteral("it"), QStringLiteral("Włoski")},
        {QStringLiteral("nl"), QStringLiteral("Niderlandzki")},
        {QStringLiteral("pt"), QStringLiteral("Portugalski")},
    };
    const auto it = names.constFind(code);
    // The lookup is exact and case-sensitive: "PL" is not found and stays "PL", "xx" becomes "XX".
    return it == names.cend() ? code.toUpper() : L(*it);
}

QString SessionItem::icon(const QString& kind) {
    static const QMap<QString, QString> icons{
        {QStringLiteral("note"), QStringLiteral("mic")},
        {QStringLiteral("import"), QStringLiteral("waveform")},
        {QStringLiteral("email"), QStringLiteral("envelope")},
        {QStringLiteral("text"), QStringLiteral("text.alignleft")},
        {QStringLiteral("file"), QStringLiteral("doc")},
        {QStringLiteral("image"), QStringLiteral("photo")},
        {QStringLiteral("pin"), QStringLiteral("pin")},
    };
    // Any other word, the empty one included, gets "doc.text".
    return icons.value(kind, QStringLiteral("doc.text"));
}
