/*
 * Converts the configuration's records to and from their stored form and derives values from them.
 * AI modes are stored as fixed words and dates as seconds since a 2001 reference. Repository and
 * model paths get a leading "~" expanded, new project ids are slugs made unique, and Figma links
 * yield file keys. decode and encode pass the field tables declared with each record to Json, and
 * the AIMode read and write below let those tables store a mode as its word.
 */
#include "library/app_config.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

#include <QDir>
#include <QSet>
#include <QStringList>

#include "library/localization.h"

using nlohmann::json;

namespace AIModes {

QList<AIMode> all() {
    return {AIMode::off, AIMode::local, AIMode::claude};
}

// The switch covers every enumerator, so the trailing empty return is reached only for a value
// cast from outside the enumeration.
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

// Matches by exact comparison with each stored word, so the match is case-sensitive: "Off" gives
// nullopt.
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
    // Built once on first use; the same UTC instant anchors both conversions below.
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return reference;
}
} // namespace

// Goes through whole milliseconds: a date 1500 ms after the reference gives 1.5, and any finer
// part is dropped.
double secondsSince2001(const QDateTime& date) {
    return static_cast<double>(epoch().msecsTo(date)) / 1000.0;
}

QDateTime fromSecondsSince2001(double seconds) {
    // Rounds to the nearest millisecond: 1.0004 gives 1000 ms and 1.0006 gives 1001 ms.
    return epoch().addMSecs(static_cast<qint64>(std::llround(seconds * 1000.0)));
}

} // namespace ReferenceDate

namespace {

// "~" or "~user" at the start of a path, expanded the way a shell would; unchanged when the
// user is unknown.
QString expandTilde(const QString& path) {
    if (!path.startsWith(u'~'))
        return path;
    // Example: "~ann/notes" has its slash at 4, so userName is "ann" and rest is "/notes"; a bare
    // "~" gives an empty userName and the home folder.
    const auto slash = path.indexOf(u'/');
    const auto userName = path.mid(1, slash < 0 ? -1 : slash - 1);
    const auto rest = slash < 0 ? QString() : path.mid(slash);
    if (userName.isEmpty())
        return QDir::homePath() + rest;
    // A fixed buffer: when the lookup fails, for a missing user or too small a buffer, found stays
    // null and the path comes back unchanged.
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
    // Decomposition splits "ó" into "o" plus a mark that the loop skips, but "ł" has no
    // decomposition, hence the explicit mapping. "Łódź 2" becomes "lodz-2".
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

// Only spaces and tabs count, so an empty string is blank and a newline is not.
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
    // The first component equal to a marker decides: a missing or empty key after it gives
    // nullopt, with no search further along.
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
    // An empty list counts as unset and falls back to the single older link.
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
    // Stored with "~" unexpanded; whisperModelPath expands it when it is read.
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
    // A name with no letters or digits, such as "!!!", gets this fallback.
    if (base.isEmpty())
        base = QStringLiteral("temat");
    QSet<QString> taken;
    for (const auto& project : projects)
        taken.insert(project.id);
    if (!taken.contains(base))
        return base;
    // Example: with "lodz" and "lodz-2" taken, the result is "lodz-3". The set is finite, so the
    // loop ends.
    for (int suffix = 2;; ++suffix) {
        const auto candidate = base + u'-' + QString::number(suffix);
        if (!taken.contains(candidate))
            return candidate;
    }
}

std::optional<AppConfig> AppConfig::decode(const QByteArray& bytes) {
    return Json::decode<AppConfig, json>(bytes);
}

QByteArray AppConfig::encode() const {
    return Json::encode<json>(*this, 2);
}

void read(const json& j, AIMode& out) {
    QString raw;
    Json::read(j, raw);
    const auto mode = AIModes::fromRawValue(raw);
    // An unknown word goes to Json::fail instead of being replaced by a default.
    if (!mode)
        Json::fail("unknown aiMode");
    out = *mode;
}

void write(json& out, AIMode value) {
    out = AIModes::rawValue(value).toStdString();
}
