#pragma once

#include <QList>
#include <QString>

// Names a user types into a save panel, each with the name of the file then written for a kind
// whose extension is `extension` ("md", "pdf", "m4a"): that extension ends it in any case, and
// every other suffix is part of the name.
struct SaveName {
    QString typed;
    QString written;
};

inline QList<SaveName> saveNames(const QString& extension) {
    const auto upper = extension.toUpper();
    const auto capitalised = upper.first(1) + extension.sliced(1);
    const auto added = [&](const QString& name) { return name + u'.' + extension; };
    return {
        {QStringLiteral("Fa"), added(QStringLiteral("Fa"))},
        // Company and document names with dots, and suffixes some file type has.
        {QStringLiteral("Umowa ABC sp. z o.o"), added(QStringLiteral("Umowa ABC sp. z o.o"))},
        {QStringLiteral("Oferta dla XYZ S.A"), added(QStringLiteral("Oferta dla XYZ S.A"))},
        {QStringLiteral("notatki.pl"), added(QStringLiteral("notatki.pl"))},
        {QStringLiteral("notatka.txt"), added(QStringLiteral("notatka.txt"))},
        {QStringLiteral("Spotkanie 12.03.2025"), added(QStringLiteral("Spotkanie 12.03.2025"))},
        // The kind's own extension in any case is not doubled.
        {QStringLiteral("notatka.") + upper, QStringLiteral("notatka.") + upper},
        {QStringLiteral("Raport.") + capitalised, QStringLiteral("Raport.") + capitalised},
        // A name that ends in a dot gets the extension after it.
        {QStringLiteral("notatka."), QStringLiteral("notatka.") + extension},
        // A name that is only the extension is a hidden file's name.
        {u'.' + extension, added(u'.' + extension)},
    };
}
