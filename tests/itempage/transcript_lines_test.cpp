/*
 * Tests TranscriptLines' pure helpers with no widgets: turning time texts into start seconds,
 * deciding which line is active or followed at a playback time, and putting speaker labels only
 * where the speaker changes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "itempage/transcript_lines.h"

namespace {

NoteResult::Line line(const std::optional<QString>& time) {
    return {time, QStringLiteral("tekst"), std::nullopt};
}

TEST(TranscriptLines, StartsFromTimeTexts) {
    // Traced: "1:05" is 65 s, and "62:03" is 3723 s, minutes above 59 allowed. "00:05,00" is 5 s,
    // with a comma before the fraction, and "1:02:03,5" is 3723.5 s. "x:30" still yields 30, while
    // an empty, absent or non-time text yields nothing.
    const auto starts = TranscriptLines::starts({line("1:05"), line("62:03"), line("00:05,00"),
        line("1:02:03,5"), line("x:30"), line(""), line(std::nullopt), line("abc")});
    const QList<std::optional<double>> expected
        = {65.0, 3723.0, 5.0, 3723.5, 30.0, std::nullopt, std::nullopt, std::nullopt};
    EXPECT_EQ(starts, expected);
}

TEST(TranscriptLines, ActiveLineAndFollowedLine) {
    using TranscriptLines::isActive;
    // Lines at 10 and 13: at 12.96 the second is already active and followed.
    EXPECT_FALSE(isActive(10.0, 13.0, 12.96, true));
    EXPECT_TRUE(isActive(13.0, std::nullopt, 12.96, true));
    EXPECT_TRUE(isActive(13.0, std::nullopt, 5000, false)) << "the last line lasts to the end";
    EXPECT_FALSE(isActive(0.0, 4.0, 0, false)) << "at 0 and paused nothing is active";
    EXPECT_TRUE(isActive(0.0, 4.0, 0, true));
    EXPECT_FALSE(isActive(std::nullopt, 4.0, 2, true)) << "a line without time never is";

    const QList<std::optional<double>> starts = {0.0, 10.0, std::nullopt, 13.0};
    // The followed line is the active one while playing, skipping a line without a time; paused,
    // nothing is followed.
    EXPECT_EQ(TranscriptLines::followedLine(starts, 12.96, true), 3);
    EXPECT_EQ(TranscriptLines::followedLine(starts, 11, true), 1);
    EXPECT_EQ(TranscriptLines::followedLine(starts, 11, false), std::nullopt);
    EXPECT_EQ(TranscriptLines::followedLine({std::nullopt}, 11, true), std::nullopt);
}

TEST(TranscriptLines, SpeakerLabelsOnlyWhereTheSpeakerChanges) {
    // Four segments, but index 4 is also asked for: past the end it gets no label, like a repeated
    // speaker.
    Speakers speakers{{"them", "them", "them", "me"}, {}};
    QList<std::optional<QString>> labels;
    for (int i = 0; i < 5; ++i)
        labels.append(TranscriptLines::speakerLabel(speakers, i));
    const QList<std::optional<QString>> expected
        = {QStringLiteral("them"), std::nullopt, std::nullopt, QStringLiteral("me"), std::nullopt};
    EXPECT_EQ(labels, expected);
    EXPECT_EQ(TranscriptLines::speakerLabel(std::nullopt, 0), std::nullopt);
}

} // namespace
