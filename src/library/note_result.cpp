#include "library/note_result.h"

#include "library/json_fields.h"

using nlohmann::json;

std::optional<NoteResult> NoteResult::decode(const QByteArray& bytes) {
    return Json::decode<NoteResult, json>(bytes);
}

QByteArray NoteResult::encode() const {
    json document;
    write(document, *this);
    return QByteArray::fromStdString(document.dump(2));
}

void read(const json& j, NoteResult::Line& out) {
    out.time = Json::optional<QString>(j, "time");
    out.text = Json::required<QString>(j, "text");
    out.screenshot = Json::optional<QString>(j, "screenshot");
}

void write(json& out, const NoteResult::Line& value) {
    out = json::object();
    Json::put(out, "time", value.time);
    Json::put(out, "text", value.text);
    Json::put(out, "screenshot", value.screenshot);
}

void read(const json& j, NoteResult::ChangeRequest& out) {
    out.id = Json::required<QString>(j, "id");
    out.title = Json::required<QString>(j, "title");
    out.location = Json::optional<QString>(j, "location");
    out.what = Json::optional<QString>(j, "what");
    out.why = Json::optional<QString>(j, "why");
    out.quote = Json::optional<QString>(j, "quote");
    out.time = Json::optional<QString>(j, "time");
    out.screenshot = Json::optional<QString>(j, "screenshot");
    out.acceptance = Json::optional<QStringList>(j, "acceptance");
    out.priority = Json::optional<QString>(j, "priority");
    out.related = Json::optional<QStringList>(j, "related");
}

void write(json& out, const NoteResult::ChangeRequest& value) {
    out = json::object();
    Json::put(out, "id", value.id);
    Json::put(out, "title", value.title);
    Json::put(out, "location", value.location);
    Json::put(out, "what", value.what);
    Json::put(out, "why", value.why);
    Json::put(out, "quote", value.quote);
    Json::put(out, "time", value.time);
    Json::put(out, "screenshot", value.screenshot);
    Json::put(out, "acceptance", value.acceptance);
    Json::put(out, "priority", value.priority);
    Json::put(out, "related", value.related);
}

void read(const json& j, NoteResult& out) {
    out.title = Json::optional<QString>(j, "title");
    out.summary = Json::optional<QString>(j, "summary");
    out.keyPoints = Json::optional<QStringList>(j, "keyPoints");
    out.changeRequests = Json::optional<QList<NoteResult::ChangeRequest>>(j, "changeRequests");
    out.openQuestions = Json::optional<QStringList>(j, "openQuestions");
    out.transcript = Json::optional<QList<NoteResult::Line>>(j, "transcript");
    out.suggestedProjectId = Json::optional<QString>(j, "suggestedProjectId");
    out.suggestedGroupId = Json::optional<QString>(j, "suggestedGroupId");
    out.suggestionReason = Json::optional<QString>(j, "suggestionReason");
    out.suggestionConfidence = Json::optional<double>(j, "suggestionConfidence");
    out.speakerNames = Json::optional<QMap<QString, QString>>(j, "speakerNames");
    out.isEmpty = Json::optional<bool>(j, "isEmpty");
}

void write(json& out, const NoteResult& value) {
    out = json::object();
    Json::put(out, "title", value.title);
    Json::put(out, "summary", value.summary);
    Json::put(out, "keyPoints", value.keyPoints);
    Json::put(out, "changeRequests", value.changeRequests);
    Json::put(out, "openQuestions", value.openQuestions);
    Json::put(out, "transcript", value.transcript);
    Json::put(out, "suggestedProjectId", value.suggestedProjectId);
    Json::put(out, "suggestedGroupId", value.suggestedGroupId);
    Json::put(out, "suggestionReason", value.suggestionReason);
    Json::put(out, "suggestionConfidence", value.suggestionConfidence);
    Json::put(out, "speakerNames", value.speakerNames);
    Json::put(out, "isEmpty", value.isEmpty);
}
