#include "library/localization.h"

#include <QHash>
#include <QLocale>

#include "library/english_strings.h"
#include "library/polish_plurals.h"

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

// Each key with its Polish forms for one and for a few.
const QHash<QString, std::pair<QString, QString>>& polishForms() {
    static const auto table = [] {
        QHash<QString, std::pair<QString, QString>> built;
        for (const auto& forms : PolishPlurals::table())
            built.insert(QString::fromUtf8(forms.many),
                {QString::fromUtf8(forms.one), QString::fromUtf8(forms.few)});
        return built;
    }();
    return table;
}

QString polishText(const QString& key, qsizetype count) {
    const auto forms = polishForms().find(key);
    if (forms == polishForms().end())
        return key;
    switch (PolishPlurals::formOf(count)) {
    case PolishPlurals::Form::one:
        return forms->first;
    case PolishPlurals::Form::few:
        return forms->second;
    case PolishPlurals::Form::many:
        break;
    }
    return key;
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
    // Asked on every text shown; the system's languages are read once per run.
    static const auto preferred = QLocale::system().uiLanguages();
    return isPolish(storedSetting(), preferred);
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

// English says one thing in the singular; Polish takes its form for one, a few or many where the
// plural table has the key.
QString L(const QString& key, qsizetype count, const QStringList& args) {
    if (UILang::isPolish())
        return Localization::fill(polishText(key, count), args);
    if (count == 1) {
        if (const auto one = englishSingulars().find(key); one != englishSingulars().end())
            return Localization::fill(*one, args);
    }
    return L(key, args);
}
