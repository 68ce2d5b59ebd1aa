#include "library/transcript_editor.h"

#include <QFileInfo>

#include "library/file_io.h"
#include "library/srt_reader.h"

namespace TranscriptEditor {

bool setLine(int index, const QString& text, const QString& dir) {
    const auto path = dir + QStringLiteral("/transcript.srt");
    const auto original = FileIO::readText(path);
    if (!original)
        return false;
    // The machine transcript is kept byte for byte, whatever encoding it came in.
    const auto originalCopy = dir + QStringLiteral("/transcript.orig.srt");
    if (!QFileInfo::exists(originalCopy)) {
        if (const auto bytes = FileIO::readBytes(path))
            FileIO::writeAtomically(originalCopy, *bytes);
    }

    auto blocks = original->split(QStringLiteral("\n\n"));
    int cue = -1;
    for (auto& block : blocks) {
        const auto lines = srtBlockLines(block);
        if (lines.size() <= 2 || ++cue != index)
            continue;
        const auto cleaned = trimSpacesAndTabs(QString(text).replace(u'\n', u' '));
        block = lines[0] + u'\n' + lines[1] + QStringLiteral("\n ") + cleaned;
        return FileIO::writeAtomically(path, blocks.join(QStringLiteral("\n\n")).toUtf8());
    }
    return false;
}

} // namespace TranscriptEditor
