/*
 * Checks that an item folder damaged in hostile ways still loads without hanging or reading past
 * the library, and that writes refuse links. Each load case builds a fresh item with
 * LibraryFixture, applies its harm, then calls SessionItem::load. The `listed` flag says whether
 * the item must still load, and `check` says what it may then hold. Other tests cover the library
 * folder's private modes and, on a real full tmpfs, writes that fail with ENOSPC while the old
 * files stay.
 */
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "library/config_store.h"
#include "library/file_io.h"
#include "library/paths.h"
#include "library/session_item.h"
#include "support/library_fixture.h"
#include "support/test_home.h"

namespace {

// Kept as the outside file's contents and compared at the end to prove nothing wrote through a
// link.
const QByteArray kOutsideBytes = "outside, must stay";

QString outsideFile() {
    return TestHome::writeFile(QStringLiteral("outside/secret.txt"), kOutsideBytes);
}

// QFile::link does not replace an existing name, so the file is removed first; the ASSERT ends
// only this helper.
void link(const QString& target, const QString& at) {
    QFile::remove(at);
    ASSERT_TRUE(QFile::link(target, at)) << qPrintable(at);
}

TEST(HostileItem, LoadsWithoutHangingOrReadingOutside) {
    const struct {
        const char* name;
        std::function<void(const QString& dir)> harm;
        bool listed;
        std::function<void(const SessionItem&)> check;
    } cases[] = {
        {"session.json linked outside",
            [](const QString& dir) {
                // The outside copy holds the item's real record, so the load is refused for the
                // link alone and not for bad contents.
                const auto outside = TestHome::writeFile(QStringLiteral("outside/session.json"),
                    FileIO::readBytes(dir + QStringLiteral("/session.json")).value());
                link(outside, dir + QStringLiteral("/session.json"));
            },
            false, {}},
        {"session.json with a NUL and garbage after it",
            [](const QString& dir) {
                QFile file(dir + QStringLiteral("/session.json"));
                ASSERT_TRUE(file.open(QIODevice::Append));
                // Appends a NUL and trailing bytes after the valid JSON, so the record must be
                // rejected as a whole.
                file.write(QByteArray("\0garbage", 8));
            },
            false, {}},
        {"status is a FIFO",
            [](const QString& dir) {
                // Opening a FIFO for reading blocks until a writer appears, so a plain read would
                // hang; the status falls back to notProcessed.
                ASSERT_EQ(::mkfifo(QFile::encodeName(dir + QStringLiteral("/status")), 0600), 0);
            },
            true,
            [](const SessionItem& item) { EXPECT_EQ(item.status, SessionStatus::notProcessed); }},
        {"status linked outside",
            [](const QString& dir) {
                TestHome::writeFile(QStringLiteral("outside/status"), "done");
                // The target says "done", yet notProcessed is expected, which shows the link was
                // not followed.
                link(TestHome::path() + QStringLiteral("/outside/status"),
                    dir + QStringLiteral("/status"));
            },
            true,
            [](const SessionItem& item) { EXPECT_EQ(item.status, SessionStatus::notProcessed); }},
        {"output.txt linked to /dev/zero",
            [](const QString& dir) {
                // /dev/zero never ends, so the output path must be dropped rather than read
                // without limit.
                link(QStringLiteral("/dev/zero"), dir + QStringLiteral("/output.txt"));
            },
            true, [](const SessionItem& item) { EXPECT_FALSE(item.outputPath); }},
        {"huge output.txt is read only as far as a path goes",
            [](const QString& dir) {
                QFile file(dir + QStringLiteral("/output.txt"));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("/notes/n.md\n");
                // 100 << 20 is 104857600 bytes, yet the loaded path is at most 4096 characters
                // long.
                ASSERT_TRUE(file.resize(qint64(100) << 20)); // sparse
            },
            true,
            [](const SessionItem& item) {
                ASSERT_TRUE(item.outputPath);
                EXPECT_LE(item.outputPath->size(), 4096);
                EXPECT_TRUE(item.outputPath->startsWith(QStringLiteral("/notes/n.md")));
            }},
        {"result.json with a NUL and garbage after it",
            [](const QString& dir) {
                QFile file(dir + QStringLiteral("/result.json"));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                // The 16 bytes are the 13 of the JSON object, a NUL and "{}".
                file.write(QByteArray("{\"title\":\"T\"}\0{}", 16));
            },
            true, [](const SessionItem& item) { EXPECT_FALSE(item.result); }},
        {"result.json linked outside",
            [](const QString& dir) {
                TestHome::writeFile(QStringLiteral("outside/result.json"), R"({"title":"Leak"})");
                link(TestHome::path() + QStringLiteral("/outside/result.json"),
                    dir + QStringLiteral("/result.json"));
            },
            true, [](const SessionItem& item) { EXPECT_FALSE(item.result); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto id = QStringLiteral("2025-01-01_100000_p");
        // Removes the previous case's folder so each case starts from an untouched item.
        QDir(Paths::sessions() + u'/' + id).removeRecursively();
        const auto dir = LibraryFixture::writeItem(id, QStringLiteral("p"));
        c.harm(dir);
        const auto item = SessionItem::load(dir, std::nullopt, {});
        EXPECT_EQ(item.has_value(), c.listed);
        // A check runs only when the item loaded and the case supplies one.
        if (item && c.check)
            c.check(*item);
    }
}

TEST(HostileItem, WritesNeverFollowLinks) {
    const auto outside = outsideFile();
    const auto dir
        = LibraryFixture::writeItem(QStringLiteral("2025-01-01_100000_p"), QStringLiteral("p"));
    const auto meta = SessionMeta::load(dir).value();
    // Each name becomes a link to the outside file; the write must fail with ELOOP and leave the
    // link in place.
    for (const auto* name : {"status", "context.md", "session.json"}) {
        const auto at = dir + u'/' + QLatin1String(name);
        link(outside, at);
        const auto written = FileIO::writeAtomically(at, "overwritten");
        ASSERT_FALSE(written) << name;
        EXPECT_EQ(written.error().code, ELOOP);
        EXPECT_TRUE(QFileInfo(at).isSymLink()) << name;
    }
    // session.json is a link by now, so saving the meta must fail too.
    EXPECT_FALSE(meta.save(dir));
    EXPECT_EQ(FileIO::readBytes(outside), kOutsideBytes);
}

TEST(LibraryFolder, IsMadePrivateAtEveryStartAndTheConfigurationToo) {
    QDir().mkpath(Paths::root());
    ::chmod(QFile::encodeName(Paths::root()), 0755);
    ConfigStore::load();
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(Paths::root()), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_TRUE(ConfigStore::save(AppConfig::defaultDocument()));
    ASSERT_EQ(::stat(QFile::encodeName(Paths::config()), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A real full file system: a small tmpfs over the library, filled to the last byte. Mounting
// needs root (CI runs as root); elsewhere the test is skipped.
class FullDisk : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting a tmpfs needs root";
        QDir().mkpath(Paths::root());
        // 256 KiB keeps the fill short.
        if (::mount("tmpfs", QFile::encodeName(Paths::root()), "tmpfs", 0, "size=256k") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here";
        // TearDown unmounts only when this SetUp did the mount.
        m_mounted = true;
    }
    void TearDown() override {
        if (m_mounted)
            ::umount2(QFile::encodeName(Paths::root()), MNT_DETACH);
    }
    // Unbuffered 4096-byte writes reach the file system one by one, so the loop stops at the first
    // short write, when the disk is full.
    static void fill() {
        QFile filler(Paths::root() + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) { }
    }

private:
    bool m_mounted = false;
};

TEST_F(FullDisk, FailedWritesKeepTheOldFilesAndSaySo) {
    auto config = AppConfig::defaultDocument();
    ASSERT_TRUE(ConfigStore::save(config));
    const auto configBefore = FileIO::readBytes(Paths::config()).value();
    const auto dir
        = LibraryFixture::writeItem(QStringLiteral("2025-01-01_100000_p"), QStringLiteral("p"));
    const auto sessionBefore = FileIO::readBytes(dir + QStringLiteral("/session.json")).value();
    const auto statePath = Paths::root() + QStringLiteral("/state/p.json");
    QDir().mkpath(Paths::root() + QStringLiteral("/state"));
    ASSERT_TRUE(FileIO::writeAtomically(statePath, "{\"summary\":\"old\"}"));
    // Everything before this point is written while there is room; every write after it must fail.
    fill();

    config.projects.append(LibraryFixture::project(QStringLiteral("x"), QStringLiteral("X")));
    const auto configWritten = ConfigStore::save(config);
    ASSERT_FALSE(configWritten);
    EXPECT_EQ(configWritten.error().code, ENOSPC);
    EXPECT_FALSE(configWritten.error().description().isEmpty());

    auto meta = SessionMeta::load(dir).value();
    // A 4096-character title makes the new record larger than the room left.
    meta.title = QString(4096, u'T');
    EXPECT_FALSE(meta.save(dir));
    EXPECT_FALSE(FileIO::writeAtomically(statePath, QByteArray(8192, 's')));

    // Each failed write left the earlier bytes exactly as they were.
    EXPECT_EQ(FileIO::readBytes(Paths::config()), configBefore);
    EXPECT_EQ(FileIO::readBytes(dir + QStringLiteral("/session.json")), sessionBefore);
    EXPECT_EQ(FileIO::readBytes(statePath), QByteArray("{\"summary\":\"old\"}"));
    // No temporary file is left behind to eat what space remains.
    EXPECT_EQ(QDir(Paths::root()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

} // namespace
