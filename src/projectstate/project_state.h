#pragma once

#include <cstddef>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

// The AI-maintained state of one project, stored as state/<project id>.json. Every field is
// written by the AI (through an accepted proposal); the app only ticks commitments.
struct ProjectState {
    struct Source {
        std::optional<QString> itemId;
        std::optional<QString> label;
        bool operator==(const Source&) const = default;
    };

    struct Area {
        QString id;
        QString name;
        std::optional<QString> status;
        std::optional<QString> summary;
        std::optional<QString> updated;
        std::optional<QList<Source>> sources;
        bool operator==(const Area&) const = default;
    };

    struct Person {
        QString id;
        QString name;
        std::optional<QString> role;
        std::optional<QString> contact;
        std::optional<QString> notes;
        bool operator==(const Person&) const = default;
    };

    struct Commitment {
        QString id;
        std::optional<QString> who;
        QString what;
        std::optional<QString> due;
        std::optional<bool> done;
        std::optional<QString> area;
        std::optional<QList<Source>> sources;
        bool operator==(const Commitment&) const = default;
    };

    struct Decision {
        QString id;
        QString text;
        std::optional<QString> area;
        std::optional<QString> date;
        std::optional<QList<Source>> sources;
        bool operator==(const Decision&) const = default;
    };

    struct Cost {
        QString id;
        QString item;
        std::optional<double> amount;
        std::optional<QString> currency;
        std::optional<QString> status;
        std::optional<QString> area;
        std::optional<QList<Source>> sources;
        bool operator==(const Cost&) const = default;
    };

    struct Conflict {
        QString id;
        QString text;
        std::optional<QList<Source>> sources;
        bool operator==(const Conflict&) const = default;
    };

    std::optional<QString> summary;
    std::optional<double> budget;
    std::optional<QList<Area>> areas;
    std::optional<QList<Person>> people;
    std::optional<QList<Commitment>> commitments;
    std::optional<QList<Decision>> decisions;
    std::optional<QList<Cost>> costs;
    std::optional<QList<Conflict>> conflicts;
    std::optional<QStringList> openQuestions;
    std::optional<QString> updatedAt;

    bool operator==(const ProjectState&) const = default;

    // Strict, all-or-nothing: nullopt when anything in the document is missing, null or mistyped.
    static std::optional<ProjectState> decode(const QByteArray& bytes);
};

// Sources have no id of their own: their whole value is their identity.
size_t qHash(const ProjectState::Source& source, size_t seed = 0);

// JSON forms, keys in declaration order; found by the strict helpers in json_fields.h.
void read(const nlohmann::ordered_json& j, ProjectState::Source& out);
void read(const nlohmann::ordered_json& j, ProjectState::Area& out);
void read(const nlohmann::ordered_json& j, ProjectState::Person& out);
void read(const nlohmann::ordered_json& j, ProjectState::Commitment& out);
void read(const nlohmann::ordered_json& j, ProjectState::Decision& out);
void read(const nlohmann::ordered_json& j, ProjectState::Cost& out);
void read(const nlohmann::ordered_json& j, ProjectState::Conflict& out);
void read(const nlohmann::ordered_json& j, ProjectState& out);
void write(nlohmann::ordered_json& out, const ProjectState::Source& value);
void write(nlohmann::ordered_json& out, const ProjectState::Area& value);
void write(nlohmann::ordered_json& out, const ProjectState::Person& value);
void write(nlohmann::ordered_json& out, const ProjectState::Commitment& value);
void write(nlohmann::ordered_json& out, const ProjectState::Decision& value);
void write(nlohmann::ordered_json& out, const ProjectState::Cost& value);
void write(nlohmann::ordered_json& out, const ProjectState::Conflict& value);
void write(nlohmann::ordered_json& out, const ProjectState& value);
