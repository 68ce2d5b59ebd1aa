#pragma once

#include <QString>
#include <QStringList>

// A library of items like a busy user's: each with a title, a summary and a transcript of a
// few thousand characters of Polish speech, in ten projects. The same every run.
namespace GeneratedLibrary {

// A word that occurs in about one item in 500 ("Żurawiński"), written plainly for the query.
inline const QString kRareWord = QStringLiteral("zurawinski");
// A word of almost every transcript ("budżet"), written plainly.
inline const QString kCommonWord = QStringLiteral("budzet");
// A word of no item.
inline const QString kAbsentWord = QStringLiteral("nieistniejacyzwrot");

// Writes `count` item folders under `sessionsFolder`; returns their folders.
QStringList write(const QString& sessionsFolder, int count);

} // namespace GeneratedLibrary
