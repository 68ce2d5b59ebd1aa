#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

// The interface is written in Polish; the Polish text is the key of the English table.
struct Loc {
    QString key;
    QStringList args;
};

// The text for the current interface language with its "{}" placeholders filled in order.
QString L(const Loc& loc);
QString L(const QString& key, const QStringList& args = {});
// The same for a text that counts something: English says one thing in the singular, Polish takes
// its form for one, a few or many. Every text that counts goes through here.
QString L(const QString& key, qsizetype count, const QStringList& args);

namespace UILang {
// The configured language: "pl", "en" or empty (follow the system).
QString setting();
// Also makes locale() Qt's default, so that what Qt words and formats itself (file types, sizes
// and dates in its panels, numbers in its fields) follows the interface, not the system.
void setSetting(const QString& language);

bool isPolish();
// The same decision for a given list of preferred system languages.
bool isPolish(const QString& setting, const QStringList& preferredLanguages);

// The locale dates and numbers are shown in: Polish (Poland) or English (United States).
QLocale locale();
QLocale locale(bool polish);
} // namespace UILang

namespace Localization {
// Fills "{}" left to right; surplus placeholders vanish and arguments are never rescanned.
QString fill(const QString& text, const QStringList& args);
// L() for a counted text in the language given rather than the interface's.
QString counted(const QString& key, qsizetype count, const QStringList& args, bool polish);
} // namespace Localization
