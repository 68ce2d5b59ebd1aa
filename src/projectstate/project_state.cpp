#include "projectstate/project_state.h"

#include <QHashFunctions>

#include "library/json_fields.h"

using nlohmann::ordered_json;

std::optional<ProjectState> ProjectState::decode(const QByteArray& bytes) {
    return Json::decode<ProjectState, ordered_json>(bytes);
}

size_t qHash(const ProjectState::Source& source, size_t seed) {
    return qHashMulti(seed, source.itemId.has_value(), source.itemId.value_or(QString()),
        source.label.has_value(), source.label.value_or(QString()));
}

void read(const ordered_json& j, ProjectState::Source& out) {
    out.itemId = Json::optional<QString>(j, "itemId");
    out.label = Json::optional<QString>(j, "label");
}

void write(ordered_json& out, const ProjectState::Source& value) {
    out = ordered_json::object();
    Json::put(out, "itemId", value.itemId);
    Json::put(out, "label", value.label);
}

void read(const ordered_json& j, ProjectState::Area& out) {
    out.id = Json::required<QString>(j, "id");
    out.name = Json::required<QString>(j, "name");
    out.status = Json::optional<QString>(j, "status");
    out.summary = Json::optional<QString>(j, "summary");
    out.updated = Json::optional<QString>(j, "updated");
    out.sources = Json::optional<QList<ProjectState::Source>>(j, "sources");
}

void write(ordered_json& out, const ProjectState::Area& value) {
    out = ordered_json::object();
    Json::put(out, "id", value.id);
    Json::put(out, "name", value.name);
    Json::put(out, "status", value.status);
    Json::put(out, "summary", value.summary);
    Json::put(out, "updated", value.updated);
    Json::put(out, "sources", value.sources);
}

void read(const ordered_json& j, ProjectState::Person& out) {
    out.id = Json::required<QString>(j, "id");
    out.name = Json::required<QString>(j, "name");
    out.role = Json::optional<QString>(j, "role");
    out.contact = Json::optional<QString>(j, "contact");
    out.notes = Json::optional<QString>(j, "notes");
}

void write(ordered_json& out, const ProjectState::Person& value) {
    out = ordered_json::object();
    Json::put(out, "id", value.id);
    Json::put(out, "name", value.name);
    Json::put(out, "role", value.role);
    Json::put(out, "contact", value.contact);
    Json::put(out, "notes", value.notes);
}

void read(const ordered_json& j, ProjectState::Commitment& out) {
    out.id = Json::required<QString>(j, "id");
    out.who = Json::optional<QString>(j, "who");
    out.what = Json::required<QString>(j, "what");
    out.due = Json::optional<QString>(j, "due");
    out.done = Json::optional<bool>(j, "done");
    out.area = Json::optional<QString>(j, "area");
    out.sources = Json::optional<QList<ProjectState::Source>>(j, "sources");
}

void write(ordered_json& out, const ProjectState::Commitment& value) {
    out = ordered_json::object();
    Json::put(out, "id", value.id);
    Json::put(out, "who", value.who);
    Json::put(out, "what", value.what);
    Json::put(out, "due", value.due);
    Json::put(out, "done", value.done);
    Json::put(out, "area", value.area);
    Json::put(out, "sources", value.sources);
}

void read(const ordered_json& j, ProjectState::Decision& out) {
    out.id = Json::required<QString>(j, "id");
    out.text = Json::required<QString>(j, "text");
    out.area = Json::optional<QString>(j, "area");
    out.date = Json::optional<QString>(j, "date");
    out.sources = Json::optional<QList<ProjectState::Source>>(j, "sources");
}

void write(ordered_json& out, const ProjectState::Decision& value) {
    out = ordered_json::object();
    Json::put(out, "id", value.id);
    Json::put(out, "text", value.text);
    Json::put(out, "area", value.area);
    Json::put(out, "date", value.date);
    Json::put(out, "sources", value.sources);
}

void read(const ordered_json& j, ProjectState::Cost& out) {
    out.id = Json::required<QString>(j, "id");
    out.item = Json::required<QString>(j, "item");
    out.amount = Json::optional<double>(j, "amount");
    out.currency = Json::optional<QString>(j, "currency");
    out.status = Json::optional<QString>(j, "status");
    out.area = Json::optional<QString>(j, "area");
    out.sources = Json::optional<QList<ProjectState::Source>>(j, "sources");
}

void write(ordered_json& out, const ProjectState::Cost& value) {
    out = ordered_json::object();
    Json::put(out, "id", value.id);
    Json::put(out, "item", value.item);
    Json::put(out, "amount", value.amount);
    Json::put(out, "currency", value.currency);
    Json::put(out, "status", value.status);
    Json::put(out, "area", value.area);
    Json::put(out, "sources", value.sources);
}

void read(const ordered_json& j, ProjectState::Conflict& out) {
    out.id = Json::required<QString>(j, "id");
    out.text = Json::required<QString>(j, "text");
    out.sources = Json::optional<QList<ProjectState::Source>>(j, "sources");
}

void write(ordered_json& out, const ProjectState::Conflict& value) {
    out = ordered_json::object();
    Json::put(out, "id", value.id);
    Json::put(out, "text", value.text);
    Json::put(out, "sources", value.sources);
}

void read(const ordered_json& j, ProjectState& out) {
    out.summary = Json::optional<QString>(j, "summary");
    out.budget = Json::optional<double>(j, "budget");
    out.areas = Json::optional<QList<ProjectState::Area>>(j, "areas");
    out.people = Json::optional<QList<ProjectState::Person>>(j, "people");
    out.commitments = Json::optional<QList<ProjectState::Commitment>>(j, "commitments");
    out.decisions = Json::optional<QList<ProjectState::Decision>>(j, "decisions");
    out.costs = Json::optional<QList<ProjectState::Cost>>(j, "costs");
    out.conflicts = Json::optional<QList<ProjectState::Conflict>>(j, "conflicts");
    out.openQuestions = Json::optional<QStringList>(j, "openQuestions");
    out.updatedAt = Json::optional<QString>(j, "updatedAt");
}

void write(ordered_json& out, const ProjectState& value) {
    out = ordered_json::object();
    Json::put(out, "summary", value.summary);
    Json::put(out, "budget", value.budget);
    Json::put(out, "areas", value.areas);
    Json::put(out, "people", value.people);
    Json::put(out, "commitments", value.commitments);
    Json::put(out, "decisions", value.decisions);
    Json::put(out, "costs", value.costs);
    Json::put(out, "conflicts", value.conflicts);
    Json::put(out, "openQuestions", value.openQuestions);
    Json::put(out, "updatedAt", value.updatedAt);
}
