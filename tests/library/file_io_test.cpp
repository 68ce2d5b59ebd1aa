#include <gtest/gtest.h>

#include <QDir>

#include "library/file_io.h"
#include "support/test_home.h"

namespace {

TEST(FileIO, ReadTextDecodesOrRefuses) {
    const struct {
        const char* name;
        QByteArray bytes;
        std::optional<QString> text;
    } cases[] = {
        {"UTF-8", "zażółć", QStringLiteral("zażółć")},
        {"empty", "", QString()},
        {"UTF-8 mark dropped", "\xef\xbb\xbfhi", QStringLiteral("hi")},
        {"UTF-16 with its mark", QByteArray("\xff\xfeh\0i\0", 6), QStringLiteral("hi")},
        {"UTF-16 cut in half", QByteArray("\xff\xfeh\0i", 5), std::nullopt},
        {"invalid UTF-8", "a\x80z", std::nullopt},
        {"cut inside a character", "a\xc5", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto path = TestHome::writeFile(QStringLiteral("t.txt"), c.bytes);
        EXPECT_EQ(FileIO::readText(path), c.text) << c.name;
    }
    EXPECT_FALSE(FileIO::readText(TestHome::path() + QStringLiteral("/missing")));
    EXPECT_FALSE(FileIO::readBytes(TestHome::path()));
}

TEST(FileIO, WriteAtomicallyReplacesOrLeavesTheOldFile) {
    const auto path = TestHome::writeFile(QStringLiteral("a/f.json"), "old");
    EXPECT_TRUE(FileIO::writeAtomically(path, "new"));
    EXPECT_EQ(FileIO::readBytes(path), QByteArray("new"));
    EXPECT_FALSE(FileIO::writeAtomically(TestHome::path() + QStringLiteral("/none/f"), "x"));
    EXPECT_EQ(QDir(TestHome::path() + QStringLiteral("/a")).entryList(QDir::Files),
        QStringList{QStringLiteral("f.json")});
}

} // namespace
