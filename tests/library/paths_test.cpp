/*
 * Checks the library's path helpers against a temporary home folder: where the library folders
 * lie, which strings count as one path component, how a relative name is resolved inside an item
 * folder without leaving it, and how the home folder is shortened to a tilde. Each test runs a
 * table of cases and streams the failing input after the assertion, so one bad case does not hide
 * the others.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "library/paths.h"
#include "support/test_home.h"

namespace {

TEST(Paths, LibraryLocationsUnderHome) {
    // Every expected location is the test home plus a fixed suffix, so these hold only while Paths
    // takes its base from that same home.
    const auto home = TestHome::path();
    EXPECT_EQ(Paths::root(), home + QStringLiteral("/Vessamoor"));
    EXPECT_EQ(Paths::config(), home + QStringLiteral("/Vessamoor/config.json"));
    EXPECT_EQ(Paths::sessions(), home + QStringLiteral("/Vessamoor/sessions"));
    EXPECT_EQ(Paths::legacyRoot(), home + QStringLiteral("/tarnwickfold"));
}

TEST(Paths, PathComponents) {
    // Names that merely start with dots, or are a lone space, still count; the rejected list
    // covers the empty string, the exact names "." and "..", a slash anywhere, and an embedded NUL
    // character.
    for (const auto* name : {"2025-03-02_140509_inbox", "a.b", "..a", " "})
        EXPECT_TRUE(Paths::isPathComponent(QString::fromUtf8(name))) << name;
    for (const QString& name : {QString(), QStringLiteral("."), QStringLiteral(".."),
             QStringLiteral("a/b"), QStringLiteral("/"), QStringLiteral("a") + QChar(u'\0')})
        EXPECT_FALSE(Paths::isPathComponent(name)) << name.toStdString();
}

TEST(Paths, ResolveInItemStaysInsideTheFolder) {
    const auto dir = TestHome::path() + QStringLiteral("/item");
    // Two symbolic links are made inside the item, one to a file and one to a folder outside it,
    // so the table can expect a name whose text stays inside but whose target lies outside to be
    // refused.
    QDir().mkpath(dir + QStringLiteral("/screens"));
    QDir().mkpath(TestHome::path() + QStringLiteral("/outside"));
    TestHome::writeFile(QStringLiteral("outside/secret.png"), "x");
    QFile::link(TestHome::path() + QStringLiteral("/outside/secret.png"),
        dir + QStringLiteral("/screens/link.png"));
    QFile::link(TestHome::path() + QStringLiteral("/outside"), dir + QStringLiteral("/files"));

    // Each case pairs a name with the absolute path expected, or nullopt for refusal; for example
    // "screens/../audio.m4a" reduces to dir + "/audio.m4a" and is accepted, while "screens/.."
    // reduces to the item folder itself and is refused.
    const struct {
        const char* name;
        std::optional<QString> expected;
    } cases[] = {
        {"audio.m4a", dir + QStringLiteral("/audio.m4a")},
        {"screens/001.png", dir + QStringLiteral("/screens/001.png")},
        {"screens/../audio.m4a", dir + QStringLiteral("/audio.m4a")},
        {"./text.txt", dir + QStringLiteral("/text.txt")}, {"", std::nullopt}, {".", std::nullopt},
        {"screens/..", std::nullopt}, {"../outside/secret.png", std::nullopt},
        {"screens/../../outside/secret.png", std::nullopt}, {"/etc/passwd", std::nullopt},
        {"screens/link.png", std::nullopt}, // a link to a file outside
        {"files/secret.png", std::nullopt}, // through a linked folder
        {"files/new.pdf", std::nullopt}, // not there yet, but would land outside
    };
    for (const auto& c : cases)
        EXPECT_EQ(Paths::resolveInItem(dir, QString::fromUtf8(c.name)), c.expected) << c.name;
}

TEST(Paths, HomeFolderWrittenAsTildeOnlyAtTheStart) {
    const auto home = QDir::homePath();
    // Only a leading home path followed by the end or a slash becomes ~: with home /h, "/h2/repo"
    // stays as it is and "/h/a/h" becomes "~/a/h" with the second occurrence untouched; an empty
    // string stays empty.
    const std::pair<QString, QString> cases[] = {
        {home, QStringLiteral("~")},
        {home + QStringLiteral("/"), QStringLiteral("~/")},
        {home + QStringLiteral("/whisper-models/ggml.bin"),
            QStringLiteral("~/whisper-models/ggml.bin")},
        // The home path inside another path, or as the start of a longer name, stays.
        {QStringLiteral("/mnt/backup") + home + QStringLiteral("/repo"),
            QStringLiteral("/mnt/backup") + home + QStringLiteral("/repo")},
        {home + QStringLiteral("2/repo"), home + QStringLiteral("2/repo")},
        {home + QStringLiteral("/a") + home, QStringLiteral("~/a") + home},
        {QStringLiteral("/opt/repo"), QStringLiteral("/opt/repo")},
        {QString(), QString()},
    };
    for (const auto& [path, stored] : cases)
        EXPECT_EQ(Paths::withTildeHome(path), stored) << path.toStdString();
}

} // namespace
