#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

// The configuration document stored as ~/Vessamoor/config.json, with its records.

enum class AIMode { off, local, claude };

namespace AIModes {
QList<AIMode> all();
QString rawValue(AIMode mode);
std::optional<AIMode> fromRawValue(const QString& raw);
} // namespace AIModes

struct FigmaLink {
    QString key;
    QString name;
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
    bool operator==(const TrashEntry&) const = default;
};

struct AppConfig {
    QString whisperModel;
    QString language;
    std::optional<QString> claudeModel;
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

// Dates in config.json are seconds since 2001-01-01 00:00:00 UTC.
namespace ReferenceDate {
double secondsSince2001(const QDateTime& date);
QDateTime fromSecondsSince2001(double seconds);
} // namespace ReferenceDate

// JSON forms of the records, found by the strict helpers in json_fields.h.
void read(const nlohmann::json& j, AIMode& out);
void read(const nlohmann::json& j, FigmaLink& out);
void read(const nlohmann::json& j, ItemGroup& out);
void read(const nlohmann::json& j, Project& out);
void read(const nlohmann::json& j, TrashEntry& out);
void read(const nlohmann::json& j, AppConfig& out);
void write(nlohmann::json& out, AIMode value);
void write(nlohmann::json& out, const FigmaLink& value);
void write(nlohmann::json& out, const ItemGroup& value);
void write(nlohmann::json& out, const Project& value);
void write(nlohmann::json& out, const TrashEntry& value);
void write(nlohmann::json& out, const AppConfig& value);
