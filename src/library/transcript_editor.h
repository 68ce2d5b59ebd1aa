#pragma once

#include <QString>

// Corrections of single transcript lines in an item's transcript.srt.
namespace TranscriptEditor {

// Replaces the text of cue `index` (counted over cue blocks only, the way the SRT reader counts
// them) with `text` made one line, keeping the cue's number and time range. Before the first
// correction the untouched transcript is copied once to transcript.orig.srt. False when the
// transcript cannot be read, has no such cue or cannot be written; the folder is then unchanged.
bool setLine(int index, const QString& text, const QString& dir);

} // namespace TranscriptEditor
