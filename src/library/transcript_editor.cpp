#include "library/transcript_editor.h"

#include <QFileInfo>

#include "library/file_io.h"
#include "library/srt_reader.h"

namespace TranscriptEditor {

bool setLine(int index, const QString& text, const QString& dir) {
    const auto path = dir + QStringLiteral("/transcript.srt");
    const auto bytes = FileIO::readInItem(dir, QStringLiteral("transcript.srt"));
    const auto original = FileIO::readTextInItem(dir, QStringLiteral("transcript.srt"));
    if (!bytes || !original)
        return false;
    // The machine transcript is kept byte for byte, whatever encoding it came in; without that
    // copy no edit is made, so the machine's version is never lost.
    const auto originalCopy = dir + QStringLiteral("/transcript.orig.srt");
    if (!QFileInfo::exists(originalCopy) && !FileIO::writeAtomically(originalCopy, *bytes))
        return false;

    auto blocks = original->split(QStringLiteral("\n\n"));
    int cue = -1;
    for (auto& block : blocks) {
        const auto lines = srtBlockLines(block);
        if (lines.size() <= 2 || ++cue != index)
            continue;
        const auto cleaned = trimSpacesAndTabs(QString(text).replace(u'\n', u' '));
        block = lines[0] + u'\n' + lines[1] + QStringLiteral("\n ") + cleaned;
        return FileIO::writeAtomically(path, blocks.join(QStringLiteral("\n\n")).toUtf8())
            .has_value();
    }
    return false;
}

} // namespace TranscriptEditor
