#pragma once

#include <QString>
#include <QStringList>

// A library like a busy user's, the same every run: a dozen projects of very different sizes
// (the main one holds almost half the items) with groups nested up to three deep in config.json,
// three favourites and a linked design file; about one item in ten still in the inbox, most of
// those with the analysis's suggestion where to file it; voice notes, calls, imported recordings,
// mails, texts and files; most analysed items with change requests, some of them ticked; items
// done, failed, waiting for analysis, never processed and a few left transcribing or analysing;
// some with screenshots, a few trashed; transcripts of a few thousand characters of Polish
// speech, a few calls of 3,000 lines and a few with long runs of text without a space; and the
// AI's state of each larger project, the largest states the longest, with items queued for its
// next update and one proposal waiting for review.
namespace GeneratedLibrary {

// A word that occurs in about one item in 500 ("Żurawiński"), written plainly for the query;
// those items are filed and analysed, so the home page's search finds them.
inline const QString kRareWord = QStringLiteral("zurawinski");
// A word of almost every item's text ("budżet"), written plainly.
inline const QString kCommonWord = QStringLiteral("budzet");
// A word of no item.
inline const QString kAbsentWord = QStringLiteral("nieistniejacyzwrot");

// Replaces the library of the current home with config.json and `count` item folders; returns
// the item folders.
QStringList write(int count);

} // namespace GeneratedLibrary
