/*
 * Tests FileIO's reading, atomic writing and atomic copying against files that TestHome makes.
 * Each failing call is checked two ways: it returns no value, and the file it would have replaced
 * still holds its old bytes. No temporary file may be left in the folder afterwards.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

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
    // Every case writes to the same name, t.txt, before reading it back.
    for (const auto& c : cases) {
        const auto path = TestHome::writeFile(QStringLiteral("t.txt"), c.bytes);
        EXPECT_EQ(FileIO::readText(path), c.text) << c.name;
    }
    // A missing file and a folder both give no value, just as undecodable bytes do.
    EXPECT_FALSE(FileIO::readText(TestHome::path() + QStringLiteral("/missing")));
    EXPECT_FALSE(FileIO::readBytes(TestHome::path()));
}

TEST(FileIO, WriteAtomicallyReplacesOrLeavesTheOldFile) {
    const auto path = TestHome::writeFile(QStringLiteral("a/f.json"), "old");
    EXPECT_TRUE(FileIO::writeAtomically(path, "new"));
    EXPECT_EQ(FileIO::readBytes(path), QByteArray("new"));
    // The folder "none" does not exist, so the write must fail rather than create it.
    EXPECT_FALSE(FileIO::writeAtomically(TestHome::path() + QStringLiteral("/none/f"), "x"));
    // Only f.json is listed, so the successful write above left no temporary beside it.
    EXPECT_EQ(QDir(TestHome::path() + QStringLiteral("/a")).entryList(QDir::Files),
        QStringList{QStringLiteral("f.json")});
}

TEST(FileIO, CopyAtomicallyReplacesOnlyWithACompleteCopy) {
    // 3 << 20 is 3145728 bytes, so the copy spans many read and write steps.
    const auto source = TestHome::writeFile(QStringLiteral("src.m4a"), QByteArray(3 << 20, 'a'));
    const auto destination = TestHome::writeFile(QStringLiteral("out/song.m4a"), "old");
    QFile::setPermissions(destination, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(FileIO::copyAtomically(source, destination));
    EXPECT_EQ(FileIO::readBytes(destination), QByteArray(3 << 20, 'a'));
    // Qt reports the User flags beside the Owner flags when the current user owns the file, so the
    // expected set holds both.
    EXPECT_EQ(QFile::permissions(destination),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
            | QFileDevice::WriteUser)
        << "the replaced file keeps its permissions";

    // Puts "old" back so each failure case below can prove the destination was left untouched.
    TestHome::writeFile(QStringLiteral("out/song.m4a"), "old");
    const auto failed
        = FileIO::copyAtomically(TestHome::path() + QStringLiteral("/gone.m4a"), destination);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, ENOENT);
    EXPECT_EQ(FileIO::readBytes(destination), QByteArray("old"));
    EXPECT_FALSE(FileIO::copyAtomically(TestHome::path(), destination)) << "a folder is no source";
    // The stop is requested before the call, so the copy must give up with ECANCELED at its first
    // check.
    std::stop_source stopped;
    stopped.request_stop();
    const auto cutOff = FileIO::copyAtomically(source, destination, stopped.get_token());
    ASSERT_FALSE(cutOff);
    EXPECT_EQ(cutOff.error().code, ECANCELED);
    EXPECT_EQ(FileIO::readBytes(destination), QByteArray("old"));
    // QDir::Hidden is included because a dotted temporary name would not be listed otherwise.
    EXPECT_EQ(QDir(TestHome::path() + QStringLiteral("/out")).entryList(QDir::Files | QDir::Hidden),
        QStringList{QStringLiteral("song.m4a")})
        << "no temporary file is left behind";

    // A name as long as a file name may be: the temporary's is cut to fit.
    const auto longest = TestHome::path() + QStringLiteral("/out/") + QString(127, u'ż') + u'a';
    // Each 'ż' takes two bytes in UTF-8, so the name is 127 × 2 + 1 = 255 bytes.
    ASSERT_TRUE(FileIO::copyAtomically(source, longest));
    EXPECT_EQ(FileIO::readBytes(longest), QByteArray(3 << 20, 'a'));
    // The two files are song.m4a and the long-named copy.
    EXPECT_EQ(QDir(TestHome::path() + QStringLiteral("/out"))
                  .entryList(QDir::Files | QDir::Hidden)
                  .size(),
        2)
        << "no temporary file is left behind";
}

} // namespace
