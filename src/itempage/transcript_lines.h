#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "library/note_result.h"
#include "library/session_item.h"
#include "library/speakers.h"

// The transcript of an item as the page and the exports read it, without widgets: its lines,
// their start times, who speaks where, and which line playback is at.
namespace TranscriptLines {

// transcript.srt of the item folder, else the transcript of result.json, else nothing.
QList<NoteResult::Line> load(const SessionItem& item);

// What transcript.srt looked like when it was read: while it looks the same, lines read before
// stand for it.
struct FileVersion {
    bool exists = false;
    QDateTime modified;
    qint64 size = 0;
    bool operator==(const FileVersion&) const = default;
};
FileVersion version(const SessionItem& item);

// Lines as `load` gives them, and the version of the file they came from; no version when they
// came from result.json.
struct Loaded {
    QList<NoteResult::Line> lines;
    FileVersion version;
};
Loaded loadWithVersion(const SessionItem& item);

// Each line's start in seconds from its time text ("1:05" → 65, "1:02:03,5" → 3723.5); absent
// where the line has no time or no number in it.
QList<std::optional<double>> starts(const QList<NoteResult::Line>& lines);

// speakers.json when it names a speaker for exactly these lines.
std::optional<Speakers> matchingSpeakers(const QString& dir, qsizetype lineCount);

// The label to show above line `index`: only where the speaker changes; absent without
// speakers or past their segments.
std::optional<QString> speakerLabel(const std::optional<Speakers>& speakers, qsizetype index);

// The translated lines of transcript.<language>.json; absent when the file is not a readable
// array of strings.
std::optional<QStringList> translation(const QString& dir, const QString& language);

// A line plays from 0.05 s before its start until 0.05 s before the next line's start, while
// the player plays or has moved off 0.
bool isActive(std::optional<double> start, std::optional<double> end, double time, bool playing);

// The line to keep in view while playing: the last one whose start is at most 0.05 s ahead.
std::optional<qsizetype> followedLine(
    const QList<std::optional<double>>& starts, double time, bool playing);

} // namespace TranscriptLines
