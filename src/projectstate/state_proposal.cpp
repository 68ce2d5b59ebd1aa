#include "projectstate/state_proposal.h"

#include <QHashFunctions>

#include "library/json_fields.h"

using nlohmann::ordered_json;

std::optional<StateProposal> StateProposal::decode(const QByteArray& bytes) {
    return Json::decode<StateProposal, ordered_json>(bytes);
}

size_t qHash(const StateProposal::Change& change, size_t seed) {
    return qHashMulti(seed, change.type.has_value(), change.type.value_or(QString()), change.text);
}

void read(const ordered_json& j, StateProposal::Change& out) {
    out.type = Json::optional<QString>(j, "type");
    out.text = Json::required<QString>(j, "text");
}

void write(ordered_json& out, const StateProposal::Change& value) {
    out = ordered_json::object();
    Json::put(out, "type", value.type);
    Json::put(out, "text", value.text);
}

void read(const ordered_json& j, StateProposal& out) {
    out.changes = Json::optional<QList<StateProposal::Change>>(j, "changes");
    out.state = Json::required<ProjectState>(j, "state");
    out.basedOn = Json::optional<QStringList>(j, "basedOn");
}

void write(ordered_json& out, const StateProposal& value) {
    out = ordered_json::object();
    Json::put(out, "changes", value.changes);
    Json::put(out, "state", value.state);
    Json::put(out, "basedOn", value.basedOn);
}
