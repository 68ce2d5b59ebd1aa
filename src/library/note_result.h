#pragma once

#include <optional>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "library/json_fields.h"

// An item's result.json: what the analysis made of the material. Written by the processing
// script or the batch analyser, read when the item is loaded. Every field of the result may
// be absent; consumers treat a missing list like an empty one.
struct NoteResult {
    // One transcript line.
    struct Line {
        std::optional<QString> time; // position in the recording as text, "1:05"
        QString text;
        std::optional<QString> screenshot;

        static constexpr auto fields = std::tuple{
            Json::field("time", &Line::time),
            Json::field("text", &Line::text),
            Json::field("screenshot", &Line::screenshot),
        };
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

        static constexpr auto fields = std::tuple{
            Json::field("id", &ChangeRequest::id),
            Json::field("title", &ChangeRequest::title),
            Json::field("location", &ChangeRequest::location),
            Json::field("what", &ChangeRequest::what),
            Json::field("why", &ChangeRequest::why),
            Json::field("quote", &ChangeRequest::quote),
            Json::field("time", &ChangeRequest::time),
            Json::field("screenshot", &ChangeRequest::screenshot),
            Json::field("acceptance", &ChangeRequest::acceptance),
            Json::field("priority", &ChangeRequest::priority),
            Json::field("related", &ChangeRequest::related),
        };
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

    static constexpr auto fields = std::tuple{
        Json::field("title", &NoteResult::title),
        Json::field("summary", &NoteResult::summary),
        Json::field("keyPoints", &NoteResult::keyPoints),
        Json::field("changeRequests", &NoteResult::changeRequests),
        Json::field("openQuestions", &NoteResult::openQuestions),
        Json::field("transcript", &NoteResult::transcript),
        Json::field("suggestedProjectId", &NoteResult::suggestedProjectId),
        Json::field("suggestedGroupId", &NoteResult::suggestedGroupId),
        Json::field("suggestionReason", &NoteResult::suggestionReason),
        Json::field("suggestionConfidence", &NoteResult::suggestionConfidence),
        Json::field("speakerNames", &NoteResult::speakerNames),
        Json::field("isEmpty", &NoteResult::isEmpty),
    };
    bool operator==(const NoteResult&) const = default;

    // All or nothing: one line without text or one change request without id or title makes
    // the whole result unreadable (nullopt), as does anything that is not a JSON object.
    static std::optional<NoteResult> decode(const QByteArray& bytes);
    QByteArray encode() const;
};
