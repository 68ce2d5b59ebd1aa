#include "look/typed_names.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Takes `written` out of `text` where it stands whole: at the start or after a space, and before
// a space or the end. False when it is not there.
bool takeWhole(QString& text, const QString& written) {
    for (auto at = text.indexOf(written); at >= 0; at = text.indexOf(written, at + 1)) {
        const auto end = at + written.size();
        if ((at == 0 || text.at(at - 1).isSpace())
            && (end == text.size() || text.at(end).isSpace())) {
            text.replace(at, written.size(), u' ');
            return true;
        }
    }
    return false;
}

QStringList splitTyped(const QString& text, const QDir& folder) {
    if (!text.isEmpty() && QFileInfo::exists(TypedNames::pathOf(text, folder)))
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

} // namespace

namespace TypedNames {

QString pathOf(const QString& name, const QDir& folder) {
    auto expanded = name;
    if (name == u'~' || name.startsWith(QStringLiteral("~/")))
        expanded = QDir::homePath() + name.sliced(1);
    return QDir::cleanPath(folder.absoluteFilePath(expanded));
}

QStringList split(const QString& text, const QDir& folder, const QStringList& selected) {
    QStringList names;
    auto typed = text;
    for (const auto& name : selected) {
        const auto written = selected.size() > 1 ? u'"' + name + u'"' : name;
        if (takeWhole(typed, written))
            names.append(name);
    }
    // What is left around them was typed.
    names.append(splitTyped(names.isEmpty() ? text : typed.trimmed(), folder));
    return names;
}

} // namespace TypedNames
