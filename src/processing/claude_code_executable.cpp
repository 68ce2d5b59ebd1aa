// ClaudeCode::executable: where the Claude Code command-line tool is found. Every use (analysis,
// Ask, translation, state updates, the hand-off) runs the file this finds.
#include "processing/claude_code.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QVersionNumber>

#include "library/file_io.h"
#include "library/localization.h"

namespace {

const QString kName = QStringLiteral("claude");

bool isExecutableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// PATH's folders in order; an empty or relative entry would name the working folder.
QStringList pathFolders() {
    QStringList folders;
    for (const auto& folder : qEnvironmentVariable("PATH").split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(folder))
            folders.append(folder);
    }
    return folders;
}

// A path as npm reads its configuration: "${NAME}" from the environment, a leading "~" for the
// home folder.
QString expanded(QString value) {
    static const QRegularExpression variable(QStringLiteral(R"(\$\{([^}]*)\})"));
    for (auto match = variable.match(value); match.hasMatch(); match = variable.match(value)) {
        value.replace(match.capturedStart(), match.capturedLength(),
            qEnvironmentVariable(match.captured(1).toLocal8Bit().constData()));
    }
    if (value == u"~" || value.startsWith(QStringLiteral("~/")))
        value.replace(0, 1, QDir::homePath());
    return value;
}

// The "prefix" line of ~/.npmrc ("prefix = <path>", perhaps quoted); the last one counts.
QString npmrcPrefix() {
    const auto text
        = FileIO::readText(QDir::homePath() + QStringLiteral("/.npmrc"), FileIO::kSmallFileLimit);
    QString prefix;
    for (const auto& line : text.value_or(QString()).split(u'\n')) {
        const auto equals = line.indexOf(u'=');
        if (equals < 0 || line.left(equals).trimmed() != u"prefix")
            continue;
        prefix = line.mid(equals + 1).trimmed();
        if (prefix.size() >= 2 && (prefix.front() == u'"' || prefix.front() == u'\'')
            && prefix.back() == prefix.front())
            prefix = prefix.mid(1, prefix.size() - 2);
    }
    return prefix;
}

// The bin folder of the global prefix the user gave npm ("npm config get prefix" without
// running npm): the environment first, as npm reads it, then ~/.npmrc.
std::optional<QString> npmPrefixBin() {
    auto prefix = qEnvironmentVariable("NPM_CONFIG_PREFIX");
    if (prefix.isEmpty())
        prefix = qEnvironmentVariable("npm_config_prefix");
    if (prefix.isEmpty())
        prefix = npmrcPrefix();
    prefix = expanded(prefix);
    if (!QDir::isAbsolutePath(prefix))
        return std::nullopt;
    return prefix + QStringLiteral("/bin");
}

// The bin folders of nvm's node versions ("$NVM_DIR/versions/node/v<version>/bin", nvm's folder
// being ~/.nvm unless NVM_DIR says otherwise), newest version first.
QStringList nvmFolders() {
    auto root = qEnvironmentVariable("NVM_DIR");
    if (!QDir::isAbsolutePath(root))
        root = QDir::homePath() + QStringLiteral("/.nvm");
    const QDir versions(root + QStringLiteral("/versions/node"));
    auto names = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    const auto version = [](const QString& name) {
        return QVersionNumber::fromString(QStringView(name).mid(name.startsWith(u'v') ? 1 : 0));
    };
    std::stable_sort(names.begin(), names.end(),
        [&](const QString& a, const QString& b) { return version(a) > version(b); });
    QStringList folders;
    for (const auto& name : names)
        folders.append(versions.filePath(name) + QStringLiteral("/bin"));
    return folders;
}

QStringList candidateFolders() {
    const auto home = QDir::homePath();
    auto folders = pathFolders();
    folders << home + QStringLiteral("/.local/bin") << home + QStringLiteral("/.claude/local")
            << QStringLiteral("/usr/local/bin");
    if (const auto npm = npmPrefixBin())
        folders << *npm;
    folders << home + QStringLiteral("/.npm-global/bin") << nvmFolders();
    return folders;
}

} // namespace

namespace ClaudeCode {

std::optional<QString> executable() {
    for (const auto& folder : candidateFolders()) {
        const auto path = QDir::cleanPath(folder + u'/' + kName);
        if (isExecutableFile(path))
            return path;
    }
    return std::nullopt;
}

QString notFound() {
    return L(QStringLiteral("nie znaleziono programu claude (zainstaluj Claude Code)"));
}

} // namespace ClaudeCode
