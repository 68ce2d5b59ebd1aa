#include "library/transcript_editor.h"

#include <optional>

#include <QFile>
#include <QFileInfo>

#include "library/file_io.h"
#include "library/srt_reader.h"

namespace TranscriptEditor {

namespace {

// The transcript with cue `index` replaced; nothing when there is no such cue.
std::optional<QString> withLine(const QString& transcript, int index, const QString& text) {
    auto blocks = transcript.split(QStringLiteral("\n\n"));
    int cue = -1;
    for (auto& block : blocks) {
        const auto lines = srtBlockLines(block);
        if (lines.size() <= 2 || ++cue != index)
            continue;
        const auto cleaned = trimSpacesAndTabs(QString(text).replace(u'\n', u' '));
        block = lines[0] + u'\n' + lines[1] + QStringLiteral("\n ") + cleaned;
        return blocks.join(QStringLiteral("\n\n"));
    }
    return std::nullopt;
}

} // namespace

bool setLine(int index, const QString& text, const QString& dir) {
    const auto path = dir + QStringLiteral("/transcript.srt");
    const auto bytes = FileIO::readInItem(dir, QStringLiteral("transcript.srt"));
    const auto original = FileIO::readTextInItem(dir, QStringLiteral("transcript.srt"));
    if (!bytes || !original)
        return false;
    const auto edited = withLine(*original, index, text);
    if (!edited)
        return false;
    // The machine transcript is kept byte for byte, whatever encoding it came in; without that
    // copy no edit is made, so the machine's version is never lost.
    const auto originalCopy = dir + QStringLiteral("/transcript.orig.srt");
    const bool copyKept = QFileInfo::exists(originalCopy);
    if (!copyKept && !FileIO::writeAtomically(originalCopy, *bytes))
        return false;
    if (FileIO::writeAtomically(path, edited->toUtf8()))
        return true;
    // A failed edit leaves the folder as it found it.
    if (!copyKept)
        QFile::remove(originalCopy);
    return false;
}

} // namespace TranscriptEditor
