/*
 * Turns the Polish interface texts, which double as lookup keys, into the text of the current
 * language. Hash tables for English, English singulars and Polish plural forms are each built
 * once, on first use. L() asks isPolish() on each call, picks a table entry or falls back to the
 * key, then fills the placeholders.
 */
#include "library/localization.h"

#include <QHash>
#include <QLocale>

#include "library/english_strings.h"
#include "library/polish_plurals.h"

namespace {

// Empty until setSetting() is called, which counts as following the system languages.
QString& storedSetting() {
    static QString setting;
    return setting;
}

// Maps each Polish text to its English one; when a Polish text appears twice, QHash::insert keeps
// the later pair.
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

struct PolishForms {
    QString one;
    QString few;
    QString many;
};

// A row without a many form uses its key for many, so a count of 5 shows the key itself.
const QHash<QString, PolishForms>& polishForms() {
    static const auto table = [] {
        QHash<QString, PolishForms> built;
        for (const auto& forms : PolishPlurals::table()) {
            const auto key = QString::fromUtf8(forms.key);
            built.insert(key,
                {QString::fromUtf8(forms.one), QString::fromUtf8(forms.few),
                    forms.many ? QString::fromUtf8(forms.many) : key});
        }
        return built;
    }();
    return table;
}

// Unknown keys come back unchanged whatever the count. For a known key, formOf() picks the form: 1
// gives one, 3 gives few, 5 gives many.
QString polishText(const QString& key, qsizetype count) {
    const auto forms = polishForms().find(key);
    if (forms == polishForms().end())
        return key;
    switch (PolishPlurals::formOf(count)) {
    case PolishPlurals::Form::one:
        return forms->one;
    case PolishPlurals::Form::few:
        return forms->few;
    case PolishPlurals::Form::many:
        // Breaking rather than returning leaves the many form as the result for anything the
        // switch does not match.
        break;
    }
    return forms->many;
}

} // namespace

namespace UILang {

QString setting() {
    return storedSetting();
}

void setSetting(const QString& language) {
    storedSetting() = language;
    // Set only when it changes: Qt reads the default unguarded from other threads.
    if (const auto shown = locale(); QLocale() != shown)
        QLocale::setDefault(shown);
}

// Only exactly "pl" or "en" force a language. Any other setting, empty included, follows the first
// preferred language, so "pl-PL" gives Polish and an empty list counts as English.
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

// With no arguments the text comes back as is, placeholders included. Otherwise "a{}b{}c" with
// ["1"] gives "a1bc", and with ["1","2","3"] gives "a1b2c": extra arguments are dropped.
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

// English says one thing in the singular; Polish takes its form for one, a few or many where the
// plural table has the key. A text with no English shows its Polish form.
QString counted(const QString& key, qsizetype count, const QStringList& args, bool polish) {
    // In English, a count of 1 first tries the singular table, then the general one; a key missing
    // from both falls through to the Polish forms below.
    if (!polish) {
        if (count == 1) {
            if (const auto one = englishSingulars().find(key); one != englishSingulars().end())
                return fill(*one, args);
        }
        if (const auto english = englishTable().find(key); english != englishTable().end())
            return fill(*english, args);
    }
    return fill(polishText(key, count), args);
}

} // namespace Localization

// Texts without a count: English comes from the general table, or is the key itself when it has no
// entry.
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
    return Localization::counted(key, count, args, UILang::isPolish());
}
