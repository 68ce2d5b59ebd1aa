#pragma once

#include <optional>

#include <QList>
#include <QSet>
#include <QString>

#include "library/item_folder.h"
#include "library/kept_part.h"
#include "library/note_result.h"
#include "library/session_meta.h"

// An item's processing status, derived each time its folder is loaded; never stored.
// waitingForSpace: a recording that a full disk kept from being finished (known to the
// recorder only, as nothing can be written then).
enum class SessionStatus {
    recording,
    transcribing,
    analyzing,
    ready,
    done,
    error,
    notProcessed,
    waitingForSpace
};

namespace SessionStatuses {
// The localised display text: "Nagrywanie", "Transkrypcja…", "Claude analizuje…", …
QString label(SessionStatus status);
} // namespace SessionStatuses

// One item of the library: its folder read from disk with what is derived from it.
struct SessionItem {
    // From meta.id, not from the folder name; the folder's name where another folder's
    // record keeps that id (see SessionCache::Listing).
    QString id;
    QString dir; // the item folder (absolute path)
    SessionMeta meta;
    SessionStatus status = SessionStatus::notProcessed;
    std::optional<NoteResult> result; // result.json; absent when missing or unreadable
    std::optional<QString> outputPath; // output.txt trimmed: the exported note's path
    QSet<QString> doneCRs; // ids of ticked change requests, state.json "done"

    bool operator==(const SessionItem&) const = default;

    ItemFolder folder() const { return {id, dir}; }
    // The name of the item's folder, which only a rename changes.
    QString folderName() const;

    // Loads the folder; nullopt when it has no readable, decodable session.json (then it is
    // not an item). `recordingId` is the item being recorded now; `runningIds` the items whose
    // processing child process runs now: without one, a "transcribing" or "analyzing" status
    // word is stale and shows as error.
    static std::optional<SessionItem> load(const QString& dir,
        const std::optional<QString>& recordingId, const QSet<QString>& runningIds);

    // What load reads of the folder, the status left undecided: the status word (the "status"
    // file trimmed) is kept beside the item so that the status can follow the recording and
    // running items without reading the folder again.
    struct Stored;
    static std::optional<Stored> read(const QString& dir);
    // The status of a read item, listed under `id`, while `recordingId` records and
    // `runningIds` run.
    static SessionStatus deriveStatus(const Stored& stored, const QString& id,
        const std::optional<QString>& recordingId, const QSet<QString>& runningIds);

    // The title to show: meta.title, else result.title (both when not empty), else a fallback
    // by kind ("Notatka · 2 mar, 09:05", "Mail", the first attached file's name, …).
    QString title() const;
    // The title, followed by the folder's name while the item is listed under it: two folders
    // whose records hold one id can be told apart.
    QString distinctTitle() const;
    // The part of distinctTitle() that tells the item apart (" · " and the folder's name), kept
    // in view where the title is cut short; empty while the item is listed under its record's id.
    KeptPart distinctPart() const;
    // What distinctTitle() adds to the title of an item listed under its folder's name.
    static QString distinctEnd(const QString& folderName);
    // `name` followed by distinctEnd(folderName), unless it ends so already: a name told apart
    // from names that read alike by the folder it stands for.
    static QString withFolder(const QString& name, const QString& folderName);
    // Whether the item is listed under its folder's name, another folder keeping its record's id.
    bool listedByFolder() const { return id != meta.id; }
    // A hash of what title() makes the title of, the interface language aside: where two are
    // equal, so are the titles in one language. Safe off the GUI thread, unlike title().
    size_t titleHash() const;
    // The localised name of the kind ("Notatka głosowa", …); an unknown kind word as it is.
    QString kindLabel() const;
    // body.txt, else text.txt, when readable and not empty; read on every call.
    std::optional<QString> bodyText() const;
    // The result's change requests, in order, without the ticked ones.
    QList<NoteResult::ChangeRequest> openCRs() const;
    // transcript.lang trimmed; absent when unreadable. Read on every call.
    std::optional<QString> transcriptLang() const;

    // Display name of a transcript language code ("pl" → "Polski"); unknown codes upper-cased.
    static QString languageName(const QString& code);
    // The symbol name of a kind: "mic", "waveform", "envelope", "text.alignleft", "doc",
    // "photo", "pin"; "doc.text" for any other word.
    static QString icon(const QString& kind);
};

struct SessionItem::Stored {
    SessionItem item; // its status not yet decided
    QString statusWord;
};
