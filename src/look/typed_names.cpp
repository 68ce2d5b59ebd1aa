#include "look/typed_names.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace TypedNames {

QString pathOf(const QString& name, const QDir& folder) {
    auto expanded = name;
    if (name == u'~' || name.startsWith(QStringLiteral("~/")))
        expanded = QDir::homePath() + name.sliced(1);
    return QDir::cleanPath(folder.absoluteFilePath(expanded));
}

QStringList split(const QString& text, const QDir& folder) {
    if (!text.isEmpty() && QFileInfo::exists(pathOf(text, folder)))
        return {text};
    // A quoted name runs to a quote followed by a space or to the end of the text.
    static const QRegularExpression quoted(QStringLiteral(R"re((?<=^|\s)"(.*?)(?:"(?=\s|$)|$))re"));
    QStringList names;
    const auto addUnquoted = [&](QStringView piece) {
        if (const auto name = piece.trimmed(); !name.isEmpty())
            names.append(name.toString());
    };
    qsizetype unquotedFrom = 0;
    for (const auto& match : quoted.globalMatch(text)) {
        addUnquoted(QStringView(text).sliced(unquotedFrom, match.capturedStart() - unquotedFrom));
        if (const auto name = match.captured(1); !name.isEmpty())
            names.append(name);
        unquotedFrom = match.capturedEnd();
    }
    addUnquoted(QStringView(text).sliced(unquotedFrom));
    return names;
}

} // namespace TypedNames
