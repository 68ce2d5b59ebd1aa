#include "library/session_meta.h"

#include <QLocale>

#include "library/file_io.h"
#include "library/iso_date.h"
#include "library/json_fields.h"

using nlohmann::json;

bool SessionMeta::isRecording() const {
    return kind == QStringLiteral("note") || kind == QStringLiteral("import");
}

QString SessionMeta::newId(const QString& project, const QDateTime& date) {
    // The C locale keeps ASCII digits and the Gregorian calendar whatever the user's locale.
    return QLocale::c().toString(date.toLocalTime(), QStringLiteral("yyyy-MM-dd_HHmmss")) + u'_'
        + project;
}

std::optional<SessionMeta> SessionMeta::decode(const QByteArray& bytes) {
    return Json::decode<SessionMeta, json>(bytes);
}

QByteArray SessionMeta::encode() const {
    json document;
    write(document, *this);
    return QByteArray::fromStdString(document.dump(2));
}

std::optional<SessionMeta> SessionMeta::load(const QString& dir) {
    const auto bytes
        = FileIO::readInItem(dir, QStringLiteral("session.json"), FileIO::kSmallFileLimit);
    return bytes ? decode(*bytes) : std::nullopt;
}

FileIO::WriteResult SessionMeta::save(const QString& dir) const {
    return FileIO::writeAtomically(dir + QStringLiteral("/session.json"), encode());
}

void read(const json& j, Screenshot& out) {
    out.file = Json::required<QString>(j, "file");
    out.t = Json::optional<double>(j, "t");
    out.app = Json::optional<QString>(j, "app");
    out.window = Json::optional<QString>(j, "window");
    out.cursorX = Json::optional<double>(j, "cursorX");
    out.cursorY = Json::optional<double>(j, "cursorY");
    out.source = Json::optional<QString>(j, "source");
}

void write(json& out, const Screenshot& value) {
    out = json::object();
    Json::put(out, "file", value.file);
    Json::put(out, "t", value.t);
    Json::put(out, "app", value.app);
    Json::put(out, "window", value.window);
    Json::put(out, "cursorX", value.cursorX);
    Json::put(out, "cursorY", value.cursorY);
    Json::put(out, "source", value.source);
}

void read(const json& j, EmailInfo& out) {
    out.from = Json::optional<QString>(j, "from");
    out.to = Json::optional<QString>(j, "to");
    out.subject = Json::optional<QString>(j, "subject");
    out.date = Json::optional<QString>(j, "date");
}

void write(json& out, const EmailInfo& value) {
    out = json::object();
    Json::put(out, "from", value.from);
    Json::put(out, "to", value.to);
    Json::put(out, "subject", value.subject);
    Json::put(out, "date", value.date);
}

void read(const json& j, SessionMeta& out) {
    out.id = Json::required<QString>(j, "id");
    out.projectId = Json::required<QString>(j, "projectId");
    out.projectName = Json::required<QString>(j, "projectName");
    out.kind = Json::required<QString>(j, "kind");
    const auto started = IsoDate::parse(Json::required<QString>(j, "startedAt"));
    if (!started)
        Json::fail("startedAt is not an ISO-8601 date");
    out.startedAt = *started;
    out.duration = Json::optional<double>(j, "duration");
    out.audioFile = Json::required<QString>(j, "audioFile");
    out.screens = Json::required<QList<Screenshot>>(j, "screens");
    out.groupId = Json::optional<QString>(j, "groupId");
    out.title = Json::optional<QString>(j, "title");
    out.email = Json::optional<EmailInfo>(j, "email");
    out.files = Json::optional<QStringList>(j, "files");
    out.userNote = Json::optional<QString>(j, "userNote");
    out.analyzedNote = Json::optional<QString>(j, "analyzedNote");
    out.pendingChanges = Json::optional<bool>(j, "pendingChanges");
    out.figmaFile = Json::optional<QString>(j, "figmaFile");
    out.figmaNode = Json::optional<QString>(j, "figmaNode");
    out.aiMode = Json::optional<AIMode>(j, "aiMode");
    out.trashed = Json::optional<bool>(j, "trashed");
    out.gmailId = Json::optional<QString>(j, "gmailId");
}

void write(json& out, const SessionMeta& value) {
    out = json::object();
    Json::put(out, "id", value.id);
    Json::put(out, "projectId", value.projectId);
    Json::put(out, "projectName", value.projectName);
    Json::put(out, "kind", value.kind);
    Json::put(out, "startedAt", IsoDate::format(value.startedAt));
    Json::put(out, "duration", value.duration);
    Json::put(out, "audioFile", value.audioFile);
    Json::put(out, "screens", value.screens);
    Json::put(out, "groupId", value.groupId);
    Json::put(out, "title", value.title);
    Json::put(out, "email", value.email);
    Json::put(out, "files", value.files);
    Json::put(out, "userNote", value.userNote);
    Json::put(out, "analyzedNote", value.analyzedNote);
    Json::put(out, "pendingChanges", value.pendingChanges);
    Json::put(out, "figmaFile", value.figmaFile);
    Json::put(out, "figmaNode", value.figmaNode);
    Json::put(out, "aiMode", value.aiMode);
    Json::put(out, "trashed", value.trashed);
    Json::put(out, "gmailId", value.gmailId);
}
