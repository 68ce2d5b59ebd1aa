#pragma once

#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "library/app_config.h"
#include "library/file_io.h"
#include "library/iso_date.h"
#include "library/json_fields.h"

// The records of an item's session.json. Optional fields are left out of the file when not
// set; a null reads as not set. Decoding is all or nothing.

// One image of the item.
struct Screenshot {
    QString file; // relative to the item folder, normally "screens/001.png"
    std::optional<double> t; // seconds into the recording, when taken during one
    std::optional<QString> app; // application whose window was captured
    std::optional<QString> window; // title of that window
    std::optional<double> cursorX; // pointer position as a fraction of the window's width
    std::optional<double> cursorY;
    std::optional<QString> source; // "live" or "added"

    static constexpr auto fields = std::tuple{
        Json::field("file", &Screenshot::file),
        Json::field("t", &Screenshot::t),
        Json::field("app", &Screenshot::app),
        Json::field("window", &Screenshot::window),
        Json::field("cursorX", &Screenshot::cursorX),
        Json::field("cursorY", &Screenshot::cursorY),
        Json::field("source", &Screenshot::source),
    };
    bool operator==(const Screenshot&) const = default;
};

// The header of an imported mail, copied as it stands.
struct EmailInfo {
    std::optional<QString> from;
    std::optional<QString> to;
    std::optional<QString> subject;
    std::optional<QString> date;

    static constexpr auto fields = std::tuple{
        Json::field("from", &EmailInfo::from),
        Json::field("to", &EmailInfo::to),
        Json::field("subject", &EmailInfo::subject),
        Json::field("date", &EmailInfo::date),
    };
    bool operator==(const EmailInfo&) const = default;
};

struct SessionMeta {
    QString id;
    QString projectId; // "_inbox" for material not yet filed
    QString projectName;
    QString kind; // "note", "import", "email", "text", "file", "image", "pin", or another word
    QDateTime startedAt;
    std::optional<double> duration;
    QString audioFile; // relative to the item folder; empty without audio
    QList<Screenshot> screens;
    std::optional<QString> groupId;
    std::optional<QString> title;
    std::optional<EmailInfo> email;
    std::optional<QStringList> files; // relative to the item folder, "files/<name>"
    std::optional<QString> userNote;
    std::optional<QString> analyzedNote;
    std::optional<bool> pendingChanges;
    std::optional<QString> figmaFile;
    std::optional<QString> figmaNode;
    std::optional<AIMode> aiMode;
    std::optional<bool> trashed;
    std::optional<QString> gmailId;

    static constexpr auto fields = std::tuple{
        Json::field("id", &SessionMeta::id),
        Json::field("projectId", &SessionMeta::projectId),
        Json::field("projectName", &SessionMeta::projectName),
        Json::field("kind", &SessionMeta::kind),
        Json::field<IsoDate::Text>("startedAt", &SessionMeta::startedAt),
        Json::field("duration", &SessionMeta::duration),
        Json::field("audioFile", &SessionMeta::audioFile),
        Json::field("screens", &SessionMeta::screens),
        Json::field("groupId", &SessionMeta::groupId),
        Json::field("title", &SessionMeta::title),
        Json::field("email", &SessionMeta::email),
        Json::field("files", &SessionMeta::files),
        Json::field("userNote", &SessionMeta::userNote),
        Json::field("analyzedNote", &SessionMeta::analyzedNote),
        Json::field("pendingChanges", &SessionMeta::pendingChanges),
        Json::field("figmaFile", &SessionMeta::figmaFile),
        Json::field("figmaNode", &SessionMeta::figmaNode),
        Json::field("aiMode", &SessionMeta::aiMode),
        Json::field("trashed", &SessionMeta::trashed),
        Json::field("gmailId", &SessionMeta::gmailId),
    };
    bool operator==(const SessionMeta&) const = default;

    // The id of an item made at `date`: local time as "yyyy-MM-dd_HHmmss" in ASCII digits, "_",
    // then `project` as given. Callers strip "_" from the project id and make the folder
    // name unique themselves.
    static QString newId(const QString& project, const QDateTime& date);
    // The form of those ids, "-<n>" included, as a regular expression; and whether `name` has
    // it whole.
    static QString idPattern();
    static bool isItemId(const QString& name);

    // A voice note or an imported recording: the kinds whose audio is transcribed.
    bool isRecording() const;
    // The files the record names, relative to the item folder as written: its recording, its
    // screenshots and its files.
    QStringList namedFiles() const;

    // Strict decoding: nullopt when the bytes are not JSON or anything is missing, null where
    // required, mistyped, a date in another form or an unknown aiMode word.
    static std::optional<SessionMeta> decode(const QByteArray& bytes);
    // Pretty-printed, slashes unescaped, dates as "yyyy-MM-ddTHH:mm:ssZ".
    QByteArray encode() const;

    // session.json of the item folder `dir`, decoded; nullopt when unreadable or undecodable.
    static std::optional<SessionMeta> load(const QString& dir);
    // Writes session.json into `dir` atomically; false when the write failed.
    FileIO::WriteResult save(const QString& dir) const;
};
