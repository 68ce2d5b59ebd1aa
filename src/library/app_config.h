#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include "library/json_fields.h"

// The configuration document stored as ~/Vessamoor/config.json, with its records.

enum class AIMode { off, local, claude };

namespace AIModes {
QList<AIMode> all();
QString rawValue(AIMode mode);
std::optional<AIMode> fromRawValue(const QString& raw);
} // namespace AIModes

// The words of an AI mode in the stored files; any other word makes the document unreadable.
void read(const nlohmann::json& j, AIMode& out);
void write(nlohmann::json& out, AIMode value);

// Dates in config.json are seconds since 2001-01-01 00:00:00 UTC.
namespace ReferenceDate {
double secondsSince2001(const QDateTime& date);
QDateTime fromSecondsSince2001(double seconds);

// The stored form of such a date: Json::field<ReferenceDate::Seconds>(…).
struct Seconds {
    template <class J> static void read(const J& j, QDateTime& out) {
        double seconds = 0;
        Json::read(j, seconds);
        out = fromSecondsSince2001(seconds);
    }
    template <class J> static void write(J& out, const QDateTime& value) {
        Json::write(out, secondsSince2001(value));
    }
};
} // namespace ReferenceDate

struct FigmaLink {
    QString key;
    QString name;

    static constexpr auto fields = std::tuple{
        Json::field("key", &FigmaLink::key),
        Json::field("name", &FigmaLink::name),
    };
    bool operator==(const FigmaLink&) const = default;

    // The file key of a Figma link: the path component after "file", "design", "proto" or
    // "board", cut at "?".
    static std::optional<QString> fileKey(const QString& link);
};

struct ItemGroup {
    QString id;
    QString name;
    std::optional<QString> parentId;
    std::optional<AIMode> aiMode;

    static constexpr auto fields = std::tuple{
        Json::field("id", &ItemGroup::id),
        Json::field("name", &ItemGroup::name),
        Json::field("parentId", &ItemGroup::parentId),
        Json::field("aiMode", &ItemGroup::aiMode),
    };
    bool operator==(const ItemGroup&) const = default;
};

struct Project {
    QString id;
    QString name;
    QString description;
    std::optional<QString> repo;
    std::optional<QString> notesDir;
    std::optional<QList<ItemGroup>> groups;
    std::optional<AIMode> aiMode;
    std::optional<QString> figmaURL;
    std::optional<QList<FigmaLink>> figmaFiles;

    static constexpr auto fields = std::tuple{
        Json::field("id", &Project::id),
        Json::field("name", &Project::name),
        Json::field("description", &Project::description),
        Json::field("repo", &Project::repo),
        Json::field("notesDir", &Project::notesDir),
        Json::field("groups", &Project::groups),
        Json::field("aiMode", &Project::aiMode),
        Json::field("figmaURL", &Project::figmaURL),
        Json::field("figmaFiles", &Project::figmaFiles),
    };
    bool operator==(const Project&) const = default;

    // The repository folder with a leading "~" or "~user" expanded; absent when unset or blank.
    std::optional<QString> repoPath() const;
    // The Figma files to show: the linked list, else the one file of the older single link.
    QList<FigmaLink> linkedFigmaFiles() const;
};

struct TrashEntry {
    QString id;
    QString kind;
    QString name;
    QDateTime deletedAt;
    std::optional<QString> projectId;
    std::optional<Project> project;
    std::optional<QList<ItemGroup>> groups;
    QStringList itemIds;

    static constexpr auto fields = std::tuple{
        Json::field("id", &TrashEntry::id),
        Json::field("kind", &TrashEntry::kind),
        Json::field("name", &TrashEntry::name),
        Json::field<ReferenceDate::Seconds>("deletedAt", &TrashEntry::deletedAt),
        Json::field("projectId", &TrashEntry::projectId),
        Json::field("project", &TrashEntry::project),
        Json::field("groups", &TrashEntry::groups),
        Json::field("itemIds", &TrashEntry::itemIds),
    };
    bool operator==(const TrashEntry&) const = default;
};

struct AppConfig {
    QString whisperModel;
    QString language;
    std::optional<QString> claudeModel;
    // Seconds a Claude Code analysis or state update, and an answer or translation, may run.
    std::optional<int> claudeTimeLimit;
    std::optional<int> claudeAskTimeLimit;
    bool autoProcess = true;
    QList<Project> projects;
    std::optional<AIMode> aiMode;
    std::optional<bool> autoAnalyze;
    std::optional<bool> recordSystemAudio;
    std::optional<bool> askToRecordCalls;
    std::optional<QString> aiBackend;
    std::optional<bool> onboarded;
    std::optional<QString> uiLanguage;
    std::optional<QString> phoneCode;
    std::optional<QStringList> favorites;
    std::optional<QList<TrashEntry>> trash;

    static constexpr auto fields = std::tuple{
        Json::field("whisperModel", &AppConfig::whisperModel),
        Json::field("language", &AppConfig::language),
        Json::field("claudeModel", &AppConfig::claudeModel),
        Json::field("claudeTimeLimit", &AppConfig::claudeTimeLimit),
        Json::field("claudeAskTimeLimit", &AppConfig::claudeAskTimeLimit),
        Json::field("autoProcess", &AppConfig::autoProcess),
        Json::field("projects", &AppConfig::projects),
        Json::field("aiMode", &AppConfig::aiMode),
        Json::field("autoAnalyze", &AppConfig::autoAnalyze),
        Json::field("recordSystemAudio", &AppConfig::recordSystemAudio),
        Json::field("askToRecordCalls", &AppConfig::askToRecordCalls),
        Json::field("aiBackend", &AppConfig::aiBackend),
        Json::field("onboarded", &AppConfig::onboarded),
        Json::field("uiLanguage", &AppConfig::uiLanguage),
        Json::field("phoneCode", &AppConfig::phoneCode),
        Json::field("favorites", &AppConfig::favorites),
        Json::field("trash", &AppConfig::trash),
    };
    bool operator==(const AppConfig&) const = default;

    static AppConfig defaultDocument();

    // The speech-recognition model file that whisperModel names, "~" or "~user" expanded.
    QString whisperModelPath() const;

    // The id for a new project of that name: a slug of the name, unique among `projects`.
    QString uniqueProjectId(const QString& name) const;

    // Strict decoding: nullopt when anything in the document is missing, null or mistyped.
    static std::optional<AppConfig> decode(const QByteArray& bytes);
    // Pretty-printed, keys sorted, slashes unescaped.
    QByteArray encode() const;
};
