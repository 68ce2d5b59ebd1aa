/*
 * Declares the project state as plain structs, each with a static fields tuple that pairs a JSON
 * key with its member; decode reads a whole document through these lists. Lists of Source tie
 * areas, commitments, decisions, costs and conflicts back to the items they were drawn from, and
 * every struct compares by value.
 */
#pragma once

#include <cstddef>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "library/json_fields.h"

// The AI-maintained state of one project, stored as state/<project id>.json. Every field is
// written by the AI (through an accepted proposal); the app only ticks commitments. Stored as
// ordered_json: keys in the order of the field lists.
struct ProjectState {
    // Either part may be absent; AppState::openSource follows itemId only when it names an
    // existing item and does not read label.
    struct Source {
        std::optional<QString> itemId;
        std::optional<QString> label;

        static constexpr auto fields = std::tuple{
            Json::field("itemId", &Source::itemId),
            Json::field("label", &Source::label),
        };
        bool operator==(const Source&) const = default;
    };

    struct Area {
        QString id;
        QString name;
        std::optional<QString> status;
        std::optional<QString> summary;
        std::optional<QString> updated;
        std::optional<QList<Source>> sources;

        static constexpr auto fields = std::tuple{
            Json::field("id", &Area::id),
            Json::field("name", &Area::name),
            Json::field("status", &Area::status),
            Json::field("summary", &Area::summary),
            Json::field("updated", &Area::updated),
            Json::field("sources", &Area::sources),
        };
        bool operator==(const Area&) const = default;
    };

    struct Person {
        QString id;
        QString name;
        std::optional<QString> role;
        std::optional<QString> contact;
        std::optional<QString> notes;

        static constexpr auto fields = std::tuple{
            Json::field("id", &Person::id),
            Json::field("name", &Person::name),
            Json::field("role", &Person::role),
            Json::field("contact", &Person::contact),
            Json::field("notes", &Person::notes),
        };
        bool operator==(const Person&) const = default;
    };

    // AppState::toggleCommitment finds one by id, flips done and saves the whole ProjectState, so
    // ids need to be unique within a project's list; with duplicates only the first is toggled.
    struct Commitment {
        QString id;
        std::optional<QString> who;
        QString what;
        std::optional<QString> due;
        // Absent reads as not done: a toggle turns it into true, and later toggles alternate
        // between true and false.
        std::optional<bool> done;
        std::optional<QString> area;
        std::optional<QList<Source>> sources;

        static constexpr auto fields = std::tuple{
            Json::field("id", &Commitment::id),
            Json::field("who", &Commitment::who),
            Json::field("what", &Commitment::what),
            Json::field("due", &Commitment::due),
            Json::field("done", &Commitment::done),
            Json::field("area", &Commitment::area),
            Json::field("sources", &Commitment::sources),
        };
        bool operator==(const Commitment&) const = default;
    };

    struct Decision {
        QString id;
        QString text;
        std::optional<QString> area;
        std::optional<QString> date;
        std::optional<QList<Source>> sources;

        static constexpr auto fields = std::tuple{
            Json::field("id", &Decision::id),
            Json::field("text", &Decision::text),
            Json::field("area", &Decision::area),
            Json::field("date", &Decision::date),
            Json::field("sources", &Decision::sources),
        };
        bool operator==(const Decision&) const = default;
    };

    // Money::costTotal skips a cost whose status is "szacunek" or whose amount is absent, and sums
    // the rest per upper-cased currency, with absent meaning PLN.
    struct Cost {
        QString id;
        QString item;
        // The sum is rounded, not each amount: 0.5 and 0.5 together show as 1, though each alone
        // shows as 0.
        std::optional<double> amount;
        std::optional<QString> currency;
        std::optional<QString> status;
        std::optional<QString> area;
        std::optional<QList<Source>> sources;

        static constexpr auto fields = std::tuple{
            Json::field("id", &Cost::id),
            Json::field("item", &Cost::item),
            Json::field("amount", &Cost::amount),
            Json::field("currency", &Cost::currency),
            Json::field("status", &Cost::status),
            Json::field("area", &Cost::area),
            Json::field("sources", &Cost::sources),
        };
        bool operator==(const Cost&) const = default;
    };

    struct Conflict {
        QString id;
        QString text;
        std::optional<QList<Source>> sources;

        static constexpr auto fields = std::tuple{
            Json::field("id", &Conflict::id),
            Json::field("text", &Conflict::text),
            Json::field("sources", &Conflict::sources),
        };
        bool operator==(const Conflict&) const = default;
    };

    std::optional<QString> summary;
    // Shown after the leading currency's sum and in that currency; with no costs at all it is read
    // as PLN, so a budget of 20000 alone shows as 0 zł out of 20000 zł, grouped by the locale.
    std::optional<double> budget;
    std::optional<QList<Area>> areas;
    std::optional<QList<Person>> people;
    std::optional<QList<Commitment>> commitments;
    std::optional<QList<Decision>> decisions;
    std::optional<QList<Cost>> costs;
    std::optional<QList<Conflict>> conflicts;
    std::optional<QStringList> openQuestions;
    std::optional<QString> updatedAt;

    static constexpr auto fields = std::tuple{
        Json::field("summary", &ProjectState::summary),
        Json::field("budget", &ProjectState::budget),
        Json::field("areas", &ProjectState::areas),
        Json::field("people", &ProjectState::people),
        Json::field("commitments", &ProjectState::commitments),
        Json::field("decisions", &ProjectState::decisions),
        Json::field("costs", &ProjectState::costs),
        Json::field("conflicts", &ProjectState::conflicts),
        Json::field("openQuestions", &ProjectState::openQuestions),
        Json::field("updatedAt", &ProjectState::updatedAt),
    };
    // Defaulted equality compares every field, nested lists included; an absent list and an empty
    // one are not equal.
    bool operator==(const ProjectState&) const = default;

    // Strict, all-or-nothing: nullopt when anything in the document is missing, null or mistyped.
    static std::optional<ProjectState> decode(const QByteArray& bytes);
};

// Sources have no id of their own: their whole value is their identity.
size_t qHash(const ProjectState::Source& source, size_t seed = 0);
