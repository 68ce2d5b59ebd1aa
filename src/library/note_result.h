#pragma once

#include <optional>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

// An item's result.json: what the analysis made of the material. Written by the processing
// script or the batch analyser, read when the item is loaded. Every field of the result may
// be absent; consumers treat a missing list like an empty one.
struct NoteResult {
    // One transcript line.
    struct Line {
        std::optional<QString> time; // position in the recording as text, "1:05"
        QString text;
        std::optional<QString> screenshot;
        bool operator==(const Line&) const = default;
    };

    // One requested change or task; identified by `id`, which state.json's "done" list names.
    struct ChangeRequest {
        QString id;
        QString title;
        std::optional<QString> location;
        std::optional<QString> what;
        std::optional<QString> why;
        std::optional<QString> quote;
        std::optional<QString> time;
        std::optional<QString> screenshot;
        std::optional<QStringList> acceptance;
        std::optional<QString> priority;
        std::optional<QStringList> related;
        bool operator==(const ChangeRequest&) const = default;
    };

    std::optional<QString> title;
    std::optional<QString> summary;
    std::optional<QStringList> keyPoints;
    std::optional<QList<ChangeRequest>> changeRequests;
    std::optional<QStringList> openQuestions;
    std::optional<QList<Line>> transcript;
    std::optional<QString> suggestedProjectId;
    std::optional<QString> suggestedGroupId;
    std::optional<QString> suggestionReason;
    std::optional<double> suggestionConfidence; // 0 to 1
    std::optional<QMap<QString, QString>> speakerNames; // by speaker label, "me" / "them"
    std::optional<bool> isEmpty; // the analysis judged the recording empty

    bool operator==(const NoteResult&) const = default;

    // All or nothing: one line without text or one change request without id or title makes
    // the whole result unreadable (nullopt), as does anything that is not a JSON object.
    static std::optional<NoteResult> decode(const QByteArray& bytes);
    QByteArray encode() const;
};

void read(const nlohmann::json& j, NoteResult::Line& out);
void read(const nlohmann::json& j, NoteResult::ChangeRequest& out);
void read(const nlohmann::json& j, NoteResult& out);
void write(nlohmann::json& out, const NoteResult::Line& value);
void write(nlohmann::json& out, const NoteResult::ChangeRequest& value);
void write(nlohmann::json& out, const NoteResult& value);
