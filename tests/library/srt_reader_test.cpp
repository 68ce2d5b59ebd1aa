/*
 * Checks parseSRT. Each block of a number line, a time line and text lines becomes one cue, with
 * text lines joined by a space. Hours in the time are folded into minutes. Blocks with fewer lines
 * are skipped. Windows line ends, bytes that are not UTF-8, an empty file and a missing file all
 * give no cues.
 */
#include <gtest/gtest.h>

#include "library/srt_reader.h"
#include "support/test_home.h"

namespace {

using Cue = QPair<QString, QString>; // time, text

QList<Cue> cuesOf(const QByteArray& contents) {
    QList<Cue> cues;
    for (const auto& line : parseSRT(TestHome::writeFile(QStringLiteral("t.srt"), contents))) {
        EXPECT_FALSE(line.screenshot);
        cues.append({line.time.value_or(QStringLiteral("<none>")), line.text});
    }
    return cues;
}

// The "unpadded hours" and "no hours" cases show that times not in HH:MM:SS,mmm form come out as
// "62:03," and "00:05,00". Hours that are not numeric count as 0, so "xx:02:03" gives "2:03".
TEST(SrtReader, Cases) {
    const struct {
        const char* name;
        QByteArray file;
        QList<Cue> cues;
    } cases[] = {
        {"two cues",
            "1\n00:00:00,000 --> 00:00:04,200\nDzień dobry.\n\n2\n00:00:04,200 --> 00:00:06,000\n"
            "Witam.\n",
            {{"0:00", "Dzień dobry."}, {"0:04", "Witam."}}},
        {"text over two lines", "1\n00:01:05,120 --> 00:01:09,800\nfirst\nsecond\n",
            {{"1:05", "first second"}}},
        {"hours fold into minutes",
            "1\n01:02:03,000 --> x\na\n\n2\n00:59:59,999 --> x\nb\n\n3\n00:12:34,500 --> x\nc",
            {{"62:03", "a"}, {"59:59", "b"}, {"12:34", "c"}}},
        {"unpadded hours", "1\n1:02:03,000 --> 1:02:04,000\na\n", {{"62:03,", "a"}}},
        {"no hours", "1\n00:05,000 --> 00:07,000\na\n", {{"00:05,00", "a"}}},
        {"non-numeric hours count as 0", "1\nxx:02:03,000 --> x\na\n", {{"2:03", "a"}}},
        {"block without text skipped", "1\n00:00:01,000 --> x\n\n2\n00:00:02,000 --> x\nb\n",
            {{"0:02", "b"}}},
        {"extra blank lines",
            "\n\n\n1\n00:00:01,000 --> x\na\n\n\n\n2\n00:00:02,000 --> x\nb\n\n\n",
            {{"0:01", "a"}, {"0:02", "b"}}},
        {"trailing short block", "1\n00:00:01,000 --> x\na\n\n3\n", {{"0:01", "a"}}},
        {"text trimmed, all spaces kept as a line",
            "1\n00:00:01,000 --> x\n\t  a b  \n\n2\n00:00:02,000 --> x\n   \n",
            {{"0:01", "a b"}, {"0:02", ""}}},
        {"windows line ends",
            "1\r\n00:00:01,000 --> x\r\na\r\n\r\n2\r\n00:00:02,000 --> x\r\nb\r\n", {}},
        {"empty file", "", {}},
        {"not UTF-8", "1\n00:00:01,000 --> x\n\xff\n", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cuesOf(c.file), c.cues) << c.name;
    // A file that does not exist gives an empty list, not an error.
    EXPECT_TRUE(parseSRT(TestHome::path() + QStringLiteral("/missing.srt")).isEmpty());
}

} // namespace
