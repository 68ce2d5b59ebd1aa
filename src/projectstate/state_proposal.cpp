/*
 * Decodes a proposal as for a project state, and hashes a Change by its type, absent or not, and
 * its text.
 */
#include "projectstate/state_proposal.h"

#include <QHashFunctions>

using nlohmann::ordered_json;

std::optional<StateProposal> StateProposal::decode(const QByteArray& bytes) {
    return Json::decode<StateProposal, ordered_json>(bytes);
}

size_t qHash(const StateProposal::Change& change, size_t seed) {
    return qHashMulti(seed, change.type.has_value(), change.type.value_or(QString()), change.text);
}
