#include "library/localization.h"

#include <QHash>
#include <QLocale>

#include "library/english_strings.h"

namespace {

QString& storedSetting() {
    static QString setting;
    return setting;
}

QHash<QString, QString> tableOf(std::span<const EnglishStrings::Pair> pairs) {
    QHash<QString, QString> built;
    built.reserve(static_cast<qsizetype>(pairs.size()));
    for (const auto& pair : pairs)
        built.insert(QString::fromUtf8(pair.polish), QString::fromUtf8(pair.english));
    return built;
}

const QHash<QString, QString>& englishTable() {
    static const auto table = tableOf(EnglishStrings::pairs());
    return table;
}

const QHash<QString, QString>& englishSingulars() {
    static const auto table = tableOf(EnglishStrings::singulars());
    return table;
}

} // namespace

namespace UILang {

QString setting() {
    return storedSetting();
}

void setSetting(const QString& language) {
    storedSetting() = language;
}

bool isPolish(const QString& setting, const QStringList& preferredLanguages) {
    if (setting == u"pl")
        return true;
    if (setting == u"en")
        return false;
    const auto first
        = preferredLanguages.isEmpty() ? QStringLiteral("en") : preferredLanguages.first();
    return first.startsWith(u"pl");
}

bool isPolish() {
    return isPolish(storedSetting(), QLocale::system().uiLanguages());
}

QLocale locale() {
    return locale(isPolish());
}

QLocale locale(bool polish) {
    return polish ? QLocale(QLocale::Polish, QLocale::Poland)
                  : QLocale(QLocale::English, QLocale::UnitedStates);
}

} // namespace UILang

namespace Localization {

QString fill(const QString& text, const QStringList& args) {
    if (args.isEmpty())
        return text;
    QString result;
    result.reserve(text.size());
    qsizetype from = 0;
    qsizetype nextArg = 0;
    while (true) {
        const auto at = text.indexOf(u"{}", from);
        if (at < 0)
            break;
        result += QStringView(text).sliced(from, at - from);
        if (nextArg < args.size())
            result += args.at(nextArg++);
        from = at + 2;
    }
    result += QStringView(text).sliced(from);
    return result;
}

} // namespace Localization

QString L(const Loc& loc) {
    auto text = loc.key;
    if (!UILang::isPolish())
        text = englishTable().value(loc.key, loc.key);
    return Localization::fill(text, loc.args);
}

QString L(const QString& key, const QStringList& args) {
    return L(Loc{key, args});
}

QString L(const QString& key, qsizetype count, const QStringList& args) {
    if (count == 1 && !UILang::isPolish()) {
        if (const auto one = englishSingulars().find(key); one != englishSingulars().end())
            return Localization::fill(*one, args);
    }
    return L(key, args);
}
