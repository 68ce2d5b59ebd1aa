#include <gtest/gtest.h>

#include "library/graphemes.h"

namespace {

TEST(Graphemes, StepsCountUserPerceivedCharacters) {
    const auto accent = QStringLiteral("e\u0301"); // one character, two code units
    const auto family = QStringLiteral("👩‍👩‍👧"); // one character, eight code units
    const auto text = QStringLiteral("ab") + accent + family + QStringLiteral("\r\ncd");
    // Positions: a 0, b 1, é 2–4, family 4–12, CR LF 12–14, c 14, d 15, end 16.
    const struct {
        qsizetype from;
        int count;
        qsizetype back;
        qsizetype forward;
    } cases[] = {
        {16, 1, 15, 16},
        {16, 3, 12, 16},
        {16, 4, 4, 16},
        {16, 6, 1, 16},
        {16, 60, 0, 16},
        {0, 1, 0, 1},
        {2, 1, 1, 4},
        {2, 2, 0, 12},
        {2, 3, 0, 14},
        {2, 90, 0, 16},
        {14, 1, 12, 15},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Graphemes::stepBack(text, c.from, c.count), c.back) << c.from << " " << c.count;
        EXPECT_EQ(Graphemes::stepForward(text, c.from, c.count), c.forward)
            << c.from << " " << c.count;
    }
}

TEST(Graphemes, StepsFarThroughLongClustersAndPlainText) {
    // A character with many marks is longer than the first slice the boundary finder reads.
    const auto heavy = QStringLiteral("x") + QString(300, QChar(0x0301));
    const auto text = QStringLiteral("abc") + heavy + QStringLiteral("def");
    EXPECT_EQ(Graphemes::stepBack(text, text.size(), 4), 3);
    EXPECT_EQ(Graphemes::stepForward(text, 0, 4), 3 + heavy.size());
    const QString plain(1000, u'ą');
    EXPECT_EQ(Graphemes::stepBack(plain, 500, 60), 440);
    EXPECT_EQ(Graphemes::stepForward(plain, 500, 90), 590);
    // Plain up to the boundary, but the character after it carries a mark.
    const auto marked = QStringLiteral("abcd\u0301");
    EXPECT_EQ(Graphemes::stepForward(marked, 0, 4), 5);
}

TEST(Graphemes, FitUtf8KeepsWholeCharacters) {
    EXPECT_EQ(Graphemes::fitUtf8(QStringLiteral("ąąą"), 5), QStringLiteral("ąą"));
    EXPECT_EQ(Graphemes::fitUtf8(QStringLiteral("ąąą"), 6), QStringLiteral("ąąą"));
    EXPECT_EQ(Graphemes::fitUtf8(QStringLiteral("e\u0301e\u0301"), 4), QStringLiteral("e\u0301"));
    EXPECT_EQ(Graphemes::fitUtf8(QStringLiteral("👍"), 3), QString());
}

} // namespace
