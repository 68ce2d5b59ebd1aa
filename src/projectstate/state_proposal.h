#pragma once

#include <cstddef>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "library/json_fields.h"
#include "projectstate/project_state.h"

// An AI proposal for a project's next state, stored as state/<project id>.proposal.json until
// the user accepts or rejects it. Accepting replaces the whole state with `state`; `changes`
// only describe the difference for the reader.
struct StateProposal {
    struct Change {
        std::optional<QString> type;
        QString text;

        static constexpr auto fields = std::tuple{
            Json::field("type", &Change::type),
            Json::field("text", &Change::text),
        };
        bool operator==(const Change&) const = default;
    };

    std::optional<QList<Change>> changes;
    ProjectState state;
    std::optional<QStringList> basedOn;

    static constexpr auto fields = std::tuple{
        Json::field("changes", &StateProposal::changes),
        Json::field("state", &StateProposal::state),
        Json::field("basedOn", &StateProposal::basedOn),
    };
    bool operator==(const StateProposal&) const = default;

    // Strict, all-or-nothing, as for ProjectState.
    static std::optional<StateProposal> decode(const QByteArray& bytes);
};

// A change has no id: its whole value is its identity in a list of changes.
size_t qHash(const StateProposal::Change& change, size_t seed = 0);
