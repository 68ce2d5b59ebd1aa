/*
 * Reads a SubRip file as blocks separated by a blank line, each split into its non-empty lines:
 * the second line gives the cue time and the rest the text. The block splitting and trimming
 * helpers are shared with the transcript editor, so both count cues the same way.
 */
#include "library/srt_reader.h"

#include "library/file_io.h"

QStringList srtBlockLines(const QString& block) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < block.size(); ++i) {
        // A "\n" right after "\r" does not end a line: "a\r\nb" stays one line, "a\r\nb".
        if (block.at(i) != u'\n' || (i > 0 && block.at(i - 1) == u'\r'))
            continue;
        if (i > start)
            lines.append(block.mid(start, i - start));
        start = i + 1;
    }
    if (block.size() > start)
        lines.append(block.mid(start));
    return lines;
}

QString trimSpacesAndTabs(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text.at(begin) == u' ' || text.at(begin) == u'\t'))
        ++begin;
    while (end > begin && (text.at(end - 1) == u' ' || text.at(end - 1) == u'\t'))
        --end;
    return text.mid(begin, end - begin);
}

namespace {

// An optional sign, then ASCII digits only; anything else counts as 0.
long long wholeNumber(const QString& text) {
    // A sign alone, such as "-", gives 0, as does any non-digit.
    qsizetype i = text.startsWith(u'+') || text.startsWith(u'-') ? 1 : 0;
    if (i == text.size())
        return 0;
    long long value = 0;
    for (; i < text.size(); ++i) {
        const auto c = text.at(i);
        if (c < u'0' || c > u'9')
            return 0;
        value = value * 10 + (c.unicode() - u'0');
    }
    return text.startsWith(u'-') ? -value : value;
}

QString cueTime(const QString& timeLine) {
    // From "00:01:05,120 --> …" the first eight characters give "00:01:05": 0 × 60 + 1 minutes,
    // then ":05", so "1:05". A head that does not split into three parts is returned unchanged.
    const auto head = timeLine.left(8);
    const auto parts = head.split(u':', Qt::SkipEmptyParts);
    if (parts.size() != 3)
        return head;
    return QString::number(wholeNumber(parts[0]) * 60 + wholeNumber(parts[1])) + u':' + parts[2];
}

} // namespace

QList<NoteResult::Line> parseSRT(const QString& path) {
    QList<NoteResult::Line> cues;
    const auto text = FileIO::readText(path);
    if (!text)
        return cues;
    for (const auto& block : text->split(QStringLiteral("\n\n"))) {
        const auto lines = srtBlockLines(block);
        if (lines.size() < 3)
            continue;
        NoteResult::Line cue;
        cue.time = cueTime(lines[1]);
        // Text lines are joined with single spaces, and only spaces and tabs are trimmed at the
        // ends.
        cue.text = trimSpacesAndTabs(lines.mid(2).join(u' '));
        cues.append(cue);
    }
    return cues;
}
