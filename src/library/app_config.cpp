#include "library/app_config.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

#include <QDir>
#include <QStringList>
#include <QSet>

#include "library/json_fields.h"
#include "library/localization.h"

using nlohmann::json;

namespace AIModes {

QList<AIMode> all() {
    return {AIMode::off, AIMode::local, AIMode::claude};
}

QString rawValue(AIMode mode) {
    switch (mode) {
    case AIMode::off:
        return QStringLiteral("off");
    case AIMode::local:
        return QStringLiteral("local");
    case AIMode::claude:
        return QStringLiteral("claude");
    }
    return {};
}

std::optional<AIMode> fromRawValue(const QString& raw) {
    for (const auto mode : all()) {
        if (rawValue(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

} // namespace AIModes

namespace ReferenceDate {

namespace {
const QDateTime& epoch() {
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return reference;
}
} // namespace

double secondsSince2001(const QDateTime& date) {
    return static_cast<double>(epoch().msecsTo(date)) / 1000.0;
}

QDateTime fromSecondsSince2001(double seconds) {
    return epoch().addMSecs(static_cast<qint64>(std::llround(seconds * 1000.0)));
}

} // namespace ReferenceDate

namespace {

// "~" or "~user" at the start of a path, expanded the way a shell would; unchanged when the
// user is unknown.
QString expandTilde(const QString& path) {
    if (!path.startsWith(u'~'))
        return path;
    const auto slash = path.indexOf(u'/');
    const auto userName = path.mid(1, slash < 0 ? -1 : slash - 1);
    const auto rest = slash < 0 ? QString() : path.mid(slash);
    if (userName.isEmpty())
        return QDir::homePath() + rest;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    getpwnam_r(userName.toLocal8Bit().constData(), &entry, buffer.data(), buffer.size(), &found);
    if (!found || !found->pw_dir)
        return path;
    return QString::fromLocal8Bit(found->pw_dir) + rest;
}

// Lower-case, fold diacritics, "ł" → "l", and join the alphanumeric runs with "-".
QString slugOfName(const QString& name) {
    const auto folded = name.toLower().normalized(QString::NormalizationForm_D);
    QStringList pieces;
    QString piece;
    for (const char32_t c : folded.toUcs4()) {
        if (QChar::isMark(c))
            continue; // the diacritics that decomposition split off
        if (QChar::isLetterOrNumber(c)) {
            piece += c == U'ł' ? QString(u'l') : QString::fromUcs4(&c, 1);
        } else if (!piece.isEmpty()) {
            pieces.append(piece);
            piece.clear();
        }
    }
    if (!piece.isEmpty())
        pieces.append(piece);
    return pieces.join(u'-');
}

bool isBlank(const QString& text) {
    for (const auto c : text) {
        if (c != u' ' && c != u'\t')
            return false;
    }
    return true;
}

} // namespace

std::optional<QString> FigmaLink::fileKey(const QString& link) {
    static const QStringList markers{QStringLiteral("file"), QStringLiteral("design"),
        QStringLiteral("proto"), QStringLiteral("board")};
    const auto components = link.split(u'/');
    for (qsizetype i = 0; i < components.size(); ++i) {
        if (!markers.contains(components[i]))
            continue;
        if (i + 1 >= components.size())
            return std::nullopt;
        const auto key = components[i + 1].section(u'?', 0, 0);
        if (key.isEmpty())
            return std::nullopt;
        return key;
    }
    return std::nullopt;
}

std::optional<QString> Project::repoPath() const {
    if (!repo || isBlank(*repo))
        return std::nullopt;
    return expandTilde(*repo);
}

QList<FigmaLink> Project::linkedFigmaFiles() const {
    if (figmaFiles && !figmaFiles->isEmpty())
        return *figmaFiles;
    if (figmaURL) {
        if (const auto key = FigmaLink::fileKey(*figmaURL))
            return {FigmaLink{*key, L("Plik z Figmy")}};
    }
    return {};
}

AppConfig AppConfig::defaultDocument() {
    AppConfig config;
    config.whisperModel = QStringLiteral("~/Vessamoor/models/ggml-large-v3-turbo.bin");
    config.language = QStringLiteral("auto");
    config.autoProcess = true;

    Project brindleway;
    brindleway.id = QStringLiteral("brindleway");
    brindleway.name = QStringLiteral("Brindleway");
    brindleway.description
        = QStringLiteral("Moja gra (Godot). Notatki głosowe z moimi pomysłami i poprawkami.");
    brindleway.repo = QStringLiteral("~/Documents/projects/game");
    brindleway.notesDir = QStringLiteral("docs/notes");

    Project pellix;
    pellix.id = QStringLiteral("pellix");
    pellix.name = QStringLiteral("Pellix");
    pellix.description
        = QStringLiteral("Aplikacja; feedback od end usera (Onufry), głównie przez telefon.");

    Project varda;
    varda.id = QStringLiteral("varda");
    varda.name = QStringLiteral("Varda");
    varda.description = QStringLiteral("Koncept omawiany na spotkaniach w Microsoft Teams.");

    config.projects = {brindleway, pellix, varda};
    return config;
}

QString AppConfig::whisperModelPath() const {
    return expandTilde(whisperModel);
}

QString AppConfig::uniqueProjectId(const QString& name) const {
    auto base = slugOfName(name);
    if (base.isEmpty())
        base = QStringLiteral("temat");
    QSet<QString> taken;
    for (const auto& project : projects)
        taken.insert(project.id);
    if (!taken.contains(base))
        return base;
    for (int suffix = 2;; ++suffix) {
        const auto candidate = base + u'-' + QString::number(suffix);
        if (!taken.contains(candidate))
            return candidate;
    }
}

std::optional<AppConfig> AppConfig::decode(const QByteArray& bytes) {
    try {
        const auto document = json::parse(bytes.constBegin(), bytes.constEnd());
        AppConfig config;
        read(document, config);
        return config;
    } catch (const std::exception&) {
        // json::parse_error, json::type_error (invalid UTF-8 in a string) and Json::DecodeError
        // all mean the same thing to the caller: unreadable.
        return std::nullopt;
    }
}

QByteArray AppConfig::encode() const {
    json document;
    write(document, *this);
    return QByteArray::fromStdString(document.dump(2));
}

// --- JSON forms ---

void read(const json& j, AIMode& out) {
    QString raw;
    Json::read(j, raw);
    const auto mode = AIModes::fromRawValue(raw);
    if (!mode)
        Json::fail("unknown aiMode");
    out = *mode;
}

void write(json& out, AIMode value) {
    out = AIModes::rawValue(value).toStdString();
}

void read(const json& j, FigmaLink& out) {
    out.key = Json::required<QString>(j, "key");
    out.name = Json::required<QString>(j, "name");
}

void write(json& out, const FigmaLink& value) {
    out = json::object();
    Json::put(out, "key", value.key);
    Json::put(out, "name", value.name);
}

void read(const json& j, ItemGroup& out) {
    out.id = Json::required<QString>(j, "id");
    out.name = Json::required<QString>(j, "name");
    out.parentId = Json::optional<QString>(j, "parentId");
    out.aiMode = Json::optional<AIMode>(j, "aiMode");
}

void write(json& out, const ItemGroup& value) {
    out = json::object();
    Json::put(out, "id", value.id);
    Json::put(out, "name", value.name);
    Json::put(out, "parentId", value.parentId);
    Json::put(out, "aiMode", value.aiMode);
}

void read(const json& j, Project& out) {
    out.id = Json::required<QString>(j, "id");
    out.name = Json::required<QString>(j, "name");
    out.description = Json::required<QString>(j, "description");
    out.repo = Json::optional<QString>(j, "repo");
    out.notesDir = Json::optional<QString>(j, "notesDir");
    out.groups = Json::optional<QList<ItemGroup>>(j, "groups");
    out.aiMode = Json::optional<AIMode>(j, "aiMode");
    out.figmaURL = Json::optional<QString>(j, "figmaURL");
    out.figmaFiles = Json::optional<QList<FigmaLink>>(j, "figmaFiles");
}

void write(json& out, const Project& value) {
    out = json::object();
    Json::put(out, "id", value.id);
    Json::put(out, "name", value.name);
    Json::put(out, "description", value.description);
    Json::put(out, "repo", value.repo);
    Json::put(out, "notesDir", value.notesDir);
    Json::put(out, "groups", value.groups);
    Json::put(out, "aiMode", value.aiMode);
    Json::put(out, "figmaURL", value.figmaURL);
    Json::put(out, "figmaFiles", value.figmaFiles);
}

void read(const json& j, TrashEntry& out) {
    out.id = Json::required<QString>(j, "id");
    out.kind = Json::required<QString>(j, "kind");
    out.name = Json::required<QString>(j, "name");
    out.deletedAt = ReferenceDate::fromSecondsSince2001(Json::required<double>(j, "deletedAt"));
    out.projectId = Json::optional<QString>(j, "projectId");
    out.project = Json::optional<Project>(j, "project");
    out.groups = Json::optional<QList<ItemGroup>>(j, "groups");
    out.itemIds = Json::required<QStringList>(j, "itemIds");
}

void write(json& out, const TrashEntry& value) {
    out = json::object();
    Json::put(out, "id", value.id);
    Json::put(out, "kind", value.kind);
    Json::put(out, "name", value.name);
    Json::put(out, "deletedAt", ReferenceDate::secondsSince2001(value.deletedAt));
    Json::put(out, "projectId", value.projectId);
    Json::put(out, "project", value.project);
    Json::put(out, "groups", value.groups);
    Json::put(out, "itemIds", value.itemIds);
}

void read(const json& j, AppConfig& out) {
    out.whisperModel = Json::required<QString>(j, "whisperModel");
    out.language = Json::required<QString>(j, "language");
    out.claudeModel = Json::optional<QString>(j, "claudeModel");
    out.autoProcess = Json::required<bool>(j, "autoProcess");
    out.projects = Json::required<QList<Project>>(j, "projects");
    out.aiMode = Json::optional<AIMode>(j, "aiMode");
    out.autoAnalyze = Json::optional<bool>(j, "autoAnalyze");
    out.recordSystemAudio = Json::optional<bool>(j, "recordSystemAudio");
    out.askToRecordCalls = Json::optional<bool>(j, "askToRecordCalls");
    out.aiBackend = Json::optional<QString>(j, "aiBackend");
    out.onboarded = Json::optional<bool>(j, "onboarded");
    out.uiLanguage = Json::optional<QString>(j, "uiLanguage");
    out.phoneCode = Json::optional<QString>(j, "phoneCode");
    out.favorites = Json::optional<QStringList>(j, "favorites");
    out.trash = Json::optional<QList<TrashEntry>>(j, "trash");
}

void write(json& out, const AppConfig& value) {
    out = json::object();
    Json::put(out, "whisperModel", value.whisperModel);
    Json::put(out, "language", value.language);
    Json::put(out, "claudeModel", value.claudeModel);
    Json::put(out, "autoProcess", value.autoProcess);
    Json::put(out, "projects", value.projects);
    Json::put(out, "aiMode", value.aiMode);
    Json::put(out, "autoAnalyze", value.autoAnalyze);
    Json::put(out, "recordSystemAudio", value.recordSystemAudio);
    Json::put(out, "askToRecordCalls", value.askToRecordCalls);
    Json::put(out, "aiBackend", value.aiBackend);
    Json::put(out, "onboarded", value.onboarded);
    Json::put(out, "uiLanguage", value.uiLanguage);
    Json::put(out, "phoneCode", value.phoneCode);
    Json::put(out, "favorites", value.favorites);
    Json::put(out, "trash", value.trash);
}
