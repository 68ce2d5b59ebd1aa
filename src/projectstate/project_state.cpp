/*
 * Decodes a project state as ordered JSON through its field lists, and hashes a Source by both
 * optional fields, telling absent from empty.
 */
#include "projectstate/project_state.h"

#include <QHashFunctions>

using nlohmann::ordered_json;

std::optional<ProjectState> ProjectState::decode(const QByteArray& bytes) {
    return Json::decode<ProjectState, ordered_json>(bytes);
}

size_t qHash(const ProjectState::Source& source, size_t seed) {
    return qHashMulti(seed, source.itemId.has_value(), source.itemId.value_or(QString()),
        source.label.has_value(), source.label.value_or(QString()));
}
