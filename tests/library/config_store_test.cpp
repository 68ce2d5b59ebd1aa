/*
 * Tests ConfigStore's loading and saving of config.json under the test home. On first start, load
 * creates the library with owner-only permissions and writes the default document. It returns a
 * stored document as read, and gives the default without touching anything when the file cannot be
 * decoded or a folder stands in its place. Saving over an undecodable file first moves it aside
 * under a time-stamped broken name. The legacy tests check that load moves an old tarnwickfold
 * library into place, rewriting its path in session texts only when no library exists yet.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "library/config_store.h"
#include "library/paths.h"
#include "support/test_home.h"

namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lists the copies kept aside next to the config, files only.
QStringList brokenCopies() {
    return QDir(Paths::root()).entryList({QStringLiteral("config.json.broken-*")}, QDir::Files);
}

TEST(ConfigStore, FirstStartWritesTheDefaultDocument) {
    ASSERT_FALSE(QFileInfo::exists(Paths::root()));
    const auto config = ConfigStore::load();

    EXPECT_EQ(config, AppConfig::defaultDocument());
    EXPECT_TRUE(QFileInfo(Paths::sessions()).isDir());
    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(Paths::root()).constData(), &info), 0);
    // Masking with 0777 keeps only the permission bits; 0700 lets only the owner read, write or
    // enter the folder.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    const auto written = readAll(Paths::config());
    EXPECT_EQ(written, AppConfig::defaultDocument().encode());
    EXPECT_EQ(AppConfig::decode(written), AppConfig::defaultDocument());
    // Top-level keys sorted, slashes written plainly.
    const auto autoProcess = written.indexOf("\n  \"autoProcess\"");
    const auto language = written.indexOf("\n  \"language\"");
    const auto projects = written.indexOf("\n  \"projects\"");
    const auto whisperModel = written.indexOf("\n  \"whisperModel\"");
    EXPECT_TRUE(autoProcess >= 0 && autoProcess < language && language < projects
        && projects < whisperModel);
    EXPECT_TRUE(written.contains("~/Vessamoor/models/ggml-large-v3-turbo.bin"));
    EXPECT_FALSE(written.contains("\\/"));

    // A second load only reads the file it wrote.
    EXPECT_EQ(ConfigStore::load(), config);
    EXPECT_EQ(readAll(Paths::config()), written);
}

TEST(ConfigStore, StoredDocumentIsReturned) {
    TestHome::writeFile(QStringLiteral("Vessamoor/config.json"),
        R"({"whisperModel":"m","language":"pl","autoProcess":false,"projects":[]})");
    const auto config = ConfigStore::load();
    EXPECT_EQ(config.language, QStringLiteral("pl"));
    EXPECT_FALSE(config.autoProcess);
    EXPECT_TRUE(config.projects.isEmpty());
}

TEST(ConfigStore, SomethingUndecodableAtConfigIsLeftAlone) {
    // Broken JSON, a missing required key, and a text holding a byte that is not valid UTF-8.
    const QByteArray cases[] = {
        "{ not json",
        R"({"whisperModel":"m","language":"pl","projects":[]})", // autoProcess missing
        "{\"whisperModel\":\"\xc3\",\"language\":\"pl\",\"autoProcess\":true,\"projects\":[]}",
    };
    for (const auto& bytes : cases) {
        TestHome::writeFile(QStringLiteral("Vessamoor/config.json"), bytes);
        EXPECT_EQ(ConfigStore::load(), AppConfig::defaultDocument()) << bytes.constData();
        // Load only reads: the undecodable bytes stay in place unchanged, and no broken copy is
        // made.
        EXPECT_EQ(readAll(Paths::config()), bytes);
    }
    EXPECT_TRUE(brokenCopies().isEmpty());
}

TEST(ConfigStore, FolderAtConfigGivesDefaultAndWritesNothing) {
    // A directory is created at the config file's own path, which load can neither read nor
    // replace.
    QDir().mkpath(Paths::config());
    EXPECT_EQ(ConfigStore::load(), AppConfig::defaultDocument());
    EXPECT_TRUE(QFileInfo(Paths::config()).isDir());
}

TEST(ConfigStore, SaveKeepsAnUndecodableConfigAside) {
    // Lacks language and autoProcess, so load gives the default document, which the test then
    // changes and saves.
    const QByteArray broken = R"({"whisperModel":"m","projects":[{"id":"a","name":"A"}]})";
    TestHome::writeFile(QStringLiteral("Vessamoor/config.json"), broken);
    auto config = ConfigStore::load();
    config.language = QStringLiteral("en");

    ASSERT_TRUE(ConfigStore::save(config));
    EXPECT_EQ(AppConfig::decode(readAll(Paths::config())), config);
    const auto copies = brokenCopies();
    ASSERT_EQ(copies.size(), 1);
    // The stamp is eight digits, a hyphen and six digits, appended to the file name.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^config\\.json\\.broken-\\d{8}-\\d{6}$"))
                    .match(copies.first())
                    .hasMatch());
    EXPECT_EQ(readAll(QDir(Paths::root()).filePath(copies.first())), broken);

    // The stored document is sound now: later saves replace it without further copies.
    config.language = QStringLiteral("pl");
    ASSERT_TRUE(ConfigStore::save(config));
    EXPECT_EQ(brokenCopies().size(), 1);
    EXPECT_EQ(AppConfig::decode(readAll(Paths::config())), config);
}

TEST(ConfigStore, SecondBrokenFileInTheSameSecondGetsItsOwnName) {
    QDir().mkpath(Paths::root());
    for (int i = 0; i < 2; ++i) {
        TestHome::writeFile(
            QStringLiteral("Vessamoor/config.json"), QByteArray("broken ") + char('0' + i));
        // The outer value is empty when the file decodes, as the last test shows. Here both levels
        // hold a value, and the inner one is the path of the copy, read back to check it holds
        // this round's bytes.
        const auto aside = ConfigStore::keepBrokenAside();
        ASSERT_TRUE(aside && *aside);
        EXPECT_FALSE(QFileInfo::exists(Paths::config()));
        EXPECT_EQ(readAll(**aside), QByteArray("broken ") + char('0' + i)) << "where it says";
    }
    // Both are kept (the test may straddle a second, giving two plain stamps instead).
    EXPECT_EQ(brokenCopies().size(), 2);
}

TEST(ConfigStore, KeepBrokenAsideLeavesASoundFileInPlace) {
    // Load writes the default document first, so a sound file stands at the config path.
    ConfigStore::load();
    const auto before = readAll(Paths::config());
    EXPECT_EQ(ConfigStore::keepBrokenAside(), std::nullopt);
    EXPECT_EQ(readAll(Paths::config()), before);
    EXPECT_TRUE(brokenCopies().isEmpty());
}

// --- the move of the former library ---

const QString kOutputTemplate
    = QStringLiteral("%1/sessions/a/notes.md\n%1 alone\n~/tarnwickfold/sessions/a/notes.md\n%1/x");

// The template has the legacy path before "/", the legacy path before a space, a tilde form, and
// the legacy path before "/x". Only the first and last are expected to change into the new root.
// The path is rewritten in output.txt and context.md, also in a hidden session folder, but
// session.json keeps it.
TEST(ConfigStoreLegacy, MovesTheFolderAndRewritesOnlyTheTwoTexts) {
    const auto legacy = TestHome::path() + QStringLiteral("/tarnwickfold");
    const auto output = kOutputTemplate.arg(legacy).toUtf8();
    TestHome::writeFile(QStringLiteral("tarnwickfold/config.json"),
        R"({"whisperModel":"m","language":"pl","autoProcess":true,"projects":[]})");
    TestHome::writeFile(QStringLiteral("tarnwickfold/sessions/a/output.txt"), output);
    TestHome::writeFile(QStringLiteral("tarnwickfold/sessions/a/context.md"),
        "Folder: " + legacy.toUtf8() + "/sessions/a/\n");
    TestHome::writeFile(
        QStringLiteral("tarnwickfold/sessions/a/session.json"), legacy.toUtf8() + "/sessions/a/");
    TestHome::writeFile(
        QStringLiteral("tarnwickfold/sessions/.hidden/output.txt"), legacy.toUtf8() + "/y");
    TestHome::writeFile(QStringLiteral("tarnwickfold/sessions/b/output.txt"), "no prefix here");

    const auto config = ConfigStore::load();

    EXPECT_EQ(config.language, QStringLiteral("pl"));
    EXPECT_FALSE(QFileInfo::exists(legacy));
    const auto root = Paths::root();
    EXPECT_EQ(TestHome::readFile(QStringLiteral("Vessamoor/sessions/a/output.txt")),
        QStringLiteral("%1/sessions/a/notes.md\n%2 alone\n~/tarnwickfold/sessions/a/notes.md\n%1/x")
            .arg(root, legacy)
            .toUtf8());
    EXPECT_EQ(TestHome::readFile(QStringLiteral("Vessamoor/sessions/a/context.md")),
        "Folder: " + root.toUtf8() + "/sessions/a/\n");
    EXPECT_EQ(TestHome::readFile(QStringLiteral("Vessamoor/sessions/.hidden/output.txt")),
        root.toUtf8() + "/y");
    EXPECT_EQ(TestHome::readFile(QStringLiteral("Vessamoor/sessions/a/session.json")),
        legacy.toUtf8() + "/sessions/a/");
    EXPECT_EQ(
        TestHome::readFile(QStringLiteral("Vessamoor/sessions/b/output.txt")), "no prefix here");
}

// When the new library folder already exists, the old one is left untouched and none of its
// sessions are copied. Load still writes a config into the new folder.
TEST(ConfigStoreLegacy, NothingMovesWhenTheLibraryExists) {
    const auto legacy = TestHome::path() + QStringLiteral("/tarnwickfold");
    TestHome::writeFile(
        QStringLiteral("tarnwickfold/sessions/a/output.txt"), legacy.toUtf8() + "/sessions/a/n.md");
    QDir().mkpath(Paths::root());

    ConfigStore::load();

    EXPECT_EQ(TestHome::readFile(QStringLiteral("tarnwickfold/sessions/a/output.txt")),
        legacy.toUtf8() + "/sessions/a/n.md");
    EXPECT_FALSE(QFileInfo::exists(Paths::sessions() + QStringLiteral("/a")));
    EXPECT_TRUE(QFileInfo::exists(Paths::config()));
}

// A plain file with the old library's name is not moved or read. Load proceeds as on a first start
// and leaves the file as it was.
TEST(ConfigStoreLegacy, AFileOfTheOldNameIsNotMoved) {
    TestHome::writeFile(QStringLiteral("tarnwickfold"), "stray");
    EXPECT_EQ(ConfigStore::load(), AppConfig::defaultDocument());
    EXPECT_TRUE(QFileInfo(Paths::sessions()).isDir());
    EXPECT_EQ(TestHome::readFile(QStringLiteral("tarnwickfold")), "stray");
}

} // namespace
