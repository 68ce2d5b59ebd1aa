/*
 * Checks TranscriptEditor::setLine(index, text, dir). It replaces the text of the index-th cue in
 * dir/transcript.srt, counting cues the way parseSRT does. The cleaned text is written as one line
 * after a single space, and the cue's further text lines are dropped. The first successful edit
 * copies the untouched file byte for byte to transcript.orig.srt. A failed edit leaves both files
 * as they were.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "library/srt_reader.h"
#include "library/transcript_editor.h"
#include "support/test_home.h"

namespace {

// The first cue has two text lines, so an edit to it shows the second line being dropped.
const QByteArray threeCues = "1\n00:00:01,000 --> 00:00:03,000\nfirst part\nsecond part\n\n"
                             "2\n00:00:04,000 --> 00:00:05,000\nb\n\n"
                             "3\n00:00:06,000 --> 00:00:07,000\nc\n";

// Cleaning turns line breaks into spaces, trims the result and writes it after one space. So
// "Nowy\ntekst " becomes " Nowy tekst" and " \n " leaves just " ". Index 1 in the "two lines" case
// is cue 3, because block 2 has no text.
TEST(TranscriptEditor, Cases) {
    const struct {
        const char* name;
        QByteArray before;
        int index;
        QString text;
        std::optional<QByteArray> after; // absent: the edit fails and the file stays
    } cases[] = {
        {"extra text lines are dropped, the new text cleaned", threeCues, 0, "Nowy\ntekst ",
            "1\n00:00:01,000 --> 00:00:03,000\n Nowy tekst\n\n"
            "2\n00:00:04,000 --> 00:00:05,000\nb\n\n3\n00:00:06,000 --> 00:00:07,000\nc\n"},
        {"the last cue keeps what follows", threeCues, 2, "\t x\t ",
            "1\n00:00:01,000 --> 00:00:03,000\nfirst part\nsecond part\n\n"
            "2\n00:00:04,000 --> 00:00:05,000\nb\n\n3\n00:00:06,000 --> 00:00:07,000\n x"},
        {"blocks of two lines are not counted",
            "1\n00:00:01,000 --> x\na\n\n2\n00:00:02,000 --> x\n\n3\n00:00:03,000 --> x\nc", 1, "C",
            "1\n00:00:01,000 --> x\na\n\n2\n00:00:02,000 --> x\n\n3\n00:00:03,000 --> x\n C"},
        {"index beyond the last cue", threeCues, 5, "x", std::nullopt},
        {"negative index", threeCues, -1, "x", std::nullopt},
        {"a trailing empty block is kept", "1\n00:00:01,000 --> x\na\n\n", 0, "A",
            "1\n00:00:01,000 --> x\n A\n\n"},
        {"a block starting with a line break still counts",
            "1\n00:00:01,000 --> x\na\n\n\n2\n00:00:02,000 --> x\nb", 1, "B",
            "1\n00:00:01,000 --> x\na\n\n2\n00:00:02,000 --> x\n B"},
        {"empty text", "1\n00:00:01,000 --> x\na", 0, " \n ", "1\n00:00:01,000 --> x\n "},
    };
    // Each case gets its own folder, named after the case, so one case's orig copy cannot affect
    // another case.
    for (const auto& c : cases) {
        const auto dir = QDir(TestHome::path()).filePath(QString::fromUtf8(c.name));
        TestHome::writeFile(QString::fromUtf8(c.name) + "/transcript.srt", c.before);
        // setLine returns true exactly when an edit is expected; a refused index leaves the file
        // equal to its before contents.
        EXPECT_EQ(TranscriptEditor::setLine(c.index, c.text, dir), c.after.has_value()) << c.name;
        const auto name = QString::fromUtf8(c.name);
        EXPECT_EQ(TestHome::readFile(name + "/transcript.srt"), c.after.value_or(c.before))
            << c.name;
        // A failed edit changes nothing, so it keeps no copy either.
        EXPECT_EQ(QFile::exists(dir + "/transcript.orig.srt"), c.after.has_value()) << c.name;
        if (c.after) {
            EXPECT_EQ(TestHome::readFile(name + "/transcript.orig.srt"), c.before) << c.name;
        }
    }
}

TEST(TranscriptEditor, CuesAreCountedAsTheReaderCountsThem) {
    // Windows line ends: each block is one line to the reader, so nothing is a cue.
    const QByteArray crlf = "1\r\n00:00:01,000 --> x\r\na\r\n\r\n";
    const auto path = TestHome::writeFile("crlf/transcript.srt", crlf);
    EXPECT_TRUE(parseSRT(path).isEmpty());
    // With Windows line ends the reader finds no cue, so index 0 is refused too.
    EXPECT_FALSE(TranscriptEditor::setLine(0, "x", QFileInfo(path).path()));

    const auto dir = QFileInfo(TestHome::writeFile("item/transcript.srt", threeCues)).path();
    const auto cues = parseSRT(dir + "/transcript.srt");
    // Editing every index in turn and reading back checks that editor and reader agree on
    // numbering and that times survive the edits.
    for (int i = 0; i < cues.size(); ++i)
        ASSERT_TRUE(TranscriptEditor::setLine(i, QString("line %1").arg(i), dir));
    const auto edited = parseSRT(dir + "/transcript.srt");
    ASSERT_EQ(edited.size(), cues.size());
    for (int i = 0; i < cues.size(); ++i) {
        EXPECT_EQ(edited[i].time, cues[i].time);
        EXPECT_EQ(edited[i].text, QString("line %1").arg(i));
    }
}

// The first edit copies the file, byte-order mark included. The second edit must not overwrite
// that copy with the already edited file.
TEST(TranscriptEditor, TheUntouchedTranscriptIsKeptOnceByteForByte) {
    const QByteArray withMark = "\xEF\xBB\xBF" + threeCues;
    const auto dir = QFileInfo(TestHome::writeFile("item/transcript.srt", withMark)).path();
    ASSERT_TRUE(TranscriptEditor::setLine(1, "pierwsza poprawka", dir));
    ASSERT_TRUE(TranscriptEditor::setLine(1, "druga poprawka", dir));
    EXPECT_EQ(TestHome::readFile("item/transcript.orig.srt"), withMark);
    EXPECT_EQ(parseSRT(dir + "/transcript.srt")[1].text, "druga poprawka");
}

// A folder without a transcript and a transcript that is not UTF-8 are both refused, and neither
// leaves an orig copy.
TEST(TranscriptEditor, AnUnreadableTranscriptChangesNothing) {
    const auto dir = QDir(TestHome::path()).filePath("item");
    QDir().mkpath(dir);
    EXPECT_FALSE(TranscriptEditor::setLine(0, "x", dir));
    TestHome::writeFile("item/transcript.srt", "1\n00:00:01,000 --> x\n\xFF\xFE\xFD bad\n");
    EXPECT_FALSE(TranscriptEditor::setLine(0, "x", dir));
    EXPECT_FALSE(QFile::exists(dir + "/transcript.orig.srt"));
}

} // namespace
