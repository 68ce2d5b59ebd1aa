#pragma once

#include <optional>

#include <QString>

#include "library/session_item.h"

class QMimeData;

// What the item page works out from its item, without widgets.
namespace ItemPageValues {

// A recorded note or call with an audio file, once its recording has ended.
bool hasAudio(const SessionItem& item);
// The caption above the title: the kind's name ("Notatka głosowa", "Mail", …, "Materiał").
QString kicker(const SessionItem& item);
// "2 marca 2024 · 09:05", then "  ·  " and the length once the recording has ended.
QString longDate(const SessionItem& item, bool polish);
// "folder „<name>”" while the item is listed under its folder's name, another folder keeping
// its record's id; else empty. The date line ends with it, so the two can be told apart.
QString folderNote(const SessionItem& item);
// A length as the date line shows it, in the player's whole seconds: "1 h 5 min", "3 min",
// "22 sekundy".
QString durationText(double seconds, bool polish);
// A result, screenshots or a body text follow the header.
bool hasExtraContent(const SessionItem& item);
// The page takes dropped files and images; text and items dragged from a list are refused.
bool acceptsDrop(const QMimeData& data);
// The player pins once the header has scrolled away (12 points of slack).
bool pinsPlayer(bool hasAudio, double headerHeight, double scrollOffset);

// The screenshot shown for a requested index: pulled back to the last one; absent without any.
std::optional<int> screenIndex(const SessionItem& item, int requested);
// The file of a screenshot: its name taken inside the item's "screens/" folder; absent when
// it would lead anywhere else.
std::optional<QString> screenPath(const SessionItem& item, const Screenshot& shot);
// The caption: the first change request naming the file, else the window, the application,
// "Zrzut".
QString screenCaption(const SessionItem& item, const Screenshot& shot);
// A change request's screenshot reference names this file: a non-empty suffix of it.
bool namesScreen(const std::optional<QString>& reference, const QString& file);
// The first screenshot a change request's reference names.
std::optional<int> requestScreen(const SessionItem& item, const std::optional<QString>& reference);
// "app / window" of those present, lower-cased.
QString screenSource(const Screenshot& shot);
// The previous and next index, wrapping around.
int previousScreen(int index, int count);
int nextScreen(int index, int count);

} // namespace ItemPageValues
