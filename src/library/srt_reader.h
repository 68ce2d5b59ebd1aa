#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "library/note_result.h"

// The cues of a SubRip transcript (an item's transcript.srt) in file order, as transcript
// lines: `time` as total minutes, ":" and the seconds as written ("00:01:05,120" → "1:05"),
// `text` the cue's text lines joined with one space. A cue is a block (blocks are separated by
// "\n\n") with at least three non-empty lines; its position in the list is its identity for
// speakers, translations and line edits. A missing or unreadable file gives an empty list.
QList<NoteResult::Line> parseSRT(const QString& path);

// The lines of one block split at "\n" with the empty ones dropped; a "\r\n" pair is one line
// end that does not separate. A block with more than two such lines is a cue.
QStringList srtBlockLines(const QString& block);

// The text without spaces and tabs at both ends (other white space stays).
QString trimSpacesAndTabs(const QString& text);
