/*
 * Tests AppConfig's JSON reading and writing, and its project helpers. Decoding is all or nothing:
 * a missing required key, a null required value, a wrong type anywhere inside a project, group,
 * Figma link, trash entry or favorites list, a non-object top level, broken JSON or bytes that are
 * not UTF-8 make the whole document unreadable. Unknown keys and null optional keys are still
 * accepted. Encoding must round-trip every field, sort keys and leave absent optionals out. It
 * must also write trash dates as seconds since 1 January 2001 UTC. Further tests cover the project
 * id slug, repo path expansion and Figma links.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "library/app_config.h"
#include "library/localization.h"

namespace {

// The four required top-level keys with an empty project list; anything less is rejected.
const QByteArray kMinimal
    = R"({"whisperModel":"m","language":"auto","autoProcess":true,"projects":[]})";

// Puts one project's JSON into the minimal document, so each case differs from an accepted
// document only in that project.
QByteArray withProject(const char* projectJson) {
    return QByteArray(R"({"whisperModel":"m","language":"auto","autoProcess":true,"projects":[)")
        + projectJson + "]}";
}

struct DecodeCase {
    const char* name;
    QByteArray json;
    bool readable;
};

// A project's aiMode may be null or absent, but "auto" and a wrongly cased name are rejected. A
// project's description is required even though it may be an empty string.
TEST(AppConfigDecode, StrictAllOrNothing) {
    const DecodeCase cases[] = {
        {"minimal document", kMinimal, true},
        {"missing autoProcess", R"({"whisperModel":"m","language":"auto","projects":[]})", false},
        {"null required key",
            R"({"whisperModel":null,"language":"auto","autoProcess":true,"projects":[]})", false},
        {"boolean as number",
            R"({"whisperModel":"m","language":"auto","autoProcess":1,"projects":[]})", false},
        {"optional null reads as absent",
            R"({"whisperModel":"m","language":"auto","autoProcess":true,"projects":[],"aiMode":null})",
            true},
        {"unknown keys ignored",
            R"({"whisperModel":"m","language":"auto","autoProcess":true,"projects":[],"x":[1]})",
            true},
        {"project aiMode auto",
            withProject(R"({"id":"a","name":"A","description":"","aiMode":"auto"})"), false},
        {"project aiMode wrong case",
            withProject(R"({"id":"a","name":"A","description":"","aiMode":"Claude"})"), false},
        {"project aiMode null",
            withProject(R"({"id":"a","name":"A","description":"","aiMode":null})"), true},
        {"project without description", withProject(R"({"id":"a","name":"A"})"), false},
        {"group without name",
            withProject(R"({"id":"a","name":"A","description":"","groups":[{"id":"g-1"}]})"),
            false},
        {"figma link with numeric name",
            withProject(
                R"({"id":"a","name":"A","description":"","figmaFiles":[{"key":"k","name":5}]})"),
            false},
        {"trash entry without itemIds",
            R"({"whisperModel":"m","language":"auto","autoProcess":true,"projects":[],
             "trash":[{"id":"u","kind":"item","name":"n","deletedAt":0}]})",
            false},
        {"trash date as string",
            R"({"whisperModel":"m","language":"auto","autoProcess":true,"projects":[],
             "trash":[{"id":"u","kind":"item","name":"n","deletedAt":"0","itemIds":[]}]})",
            false},
        {"favorites holding a number",
            R"({"whisperModel":"m","language":"auto","autoProcess":true,"projects":[],"favorites":[1]})",
            false},
        {"top level array", "[]", false},
        {"truncated", R"({"whisperModel":"m","language":)", false},
        {"not UTF-8",
            "{\"whisperModel\":\"\xff\xfe\",\"language\":\"auto\",\"autoProcess\":true,"
            "\"projects\":[]}",
            false},
        {"empty file", "", false},
    };
    // Only whether decoding succeeds is checked, not which fields it produced.
    for (const auto& c : cases)
        EXPECT_EQ(AppConfig::decode(c.json).has_value(), c.readable) << c.name;
}

TEST(AppConfigEncode, RoundTripKeepsEveryField) {
    // The fields are set to stress optional handling: favorites present but empty, an empty
    // description, groups with and without a parent and aiMode, and a trash entry with a whole
    // project and fractional seconds.
    auto config = AppConfig::defaultDocument();
    config.aiMode = AIMode::claude;
    config.favorites = QStringList{};
    config.uiLanguage = QStringLiteral("en");
    Project project;
    project.id = QStringLiteral("p");
    project.name = QStringLiteral("Projekt / test");
    project.description = QString();
    project.groups
        = QList<ItemGroup>{{QStringLiteral("g-1"), QStringLiteral("G"), std::nullopt, AIMode::off},
            {QStringLiteral("g-2"), QStringLiteral("H"), QStringLiteral("g-1"), std::nullopt}};
    project.figmaFiles = QList<FigmaLink>{{QStringLiteral("k"), QStringLiteral("Plik")}};
    config.projects.append(project);
    TrashEntry entry;
    entry.id = QStringLiteral("5A1B");
    entry.kind = QStringLiteral("project");
    entry.name = QStringLiteral("Stary");
    // The 500 ms must survive the round trip, so the seconds-since-2001 number is written with its
    // fraction, not truncated.
    entry.deletedAt = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 500), Qt::UTC);
    entry.project = project;
    entry.itemIds = QStringList{QStringLiteral("2024-05-06_070809_p")};
    config.trash = QList<TrashEntry>{entry};

    const auto bytes = config.encode();
    const auto decoded = AppConfig::decode(bytes);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, config);
    // Output is pretty-printed with a ": " separator, and an empty list that is present is kept as
    // [] rather than dropped.
    EXPECT_TRUE(bytes.contains("\"favorites\": []")) << "an empty present list is written";
    EXPECT_FALSE(bytes.contains("claudeModel")) << "absent optionals are left out";
    EXPECT_FALSE(bytes.contains("\\/")) << "slashes are not escaped";
    // Absent optionals are left out entirely and never written as null.
    EXPECT_FALSE(bytes.contains("null"));
}

TEST(AppConfigEncode, DefaultDocumentHasSortedRequiredKeysOnly) {
    const auto bytes = AppConfig::defaultDocument().encode();
    const auto autoProcess = bytes.indexOf("\"autoProcess\"");
    const auto language = bytes.indexOf("\"language\"");
    const auto projects = bytes.indexOf("\"projects\"");
    const auto whisper = bytes.indexOf("\"whisperModel\"");
    // Checks that the four keys appear in alphabetical order.
    EXPECT_TRUE(autoProcess < language && language < projects && projects < whisper);
    EXPECT_TRUE(bytes.contains("\"~/Vessamoor/models/ggml-large-v3-turbo.bin\""));
    EXPECT_EQ(AppConfig::defaultDocument().projects.size(), 3);
}

TEST(AppConfigDates, SecondsSince2001) {
    TrashEntry entry;
    entry.id = entry.kind = entry.name = QStringLiteral("x");
    const struct {
        QDate date;
        const char* number;
    } cases[] = {
        {QDate(2001, 1, 1), "\"deletedAt\": 0,"}, {QDate(2024, 1, 1), "\"deletedAt\": 725760000,"}};
    for (const auto& c : cases) {
        entry.deletedAt = QDateTime(c.date, QTime(0, 0), Qt::UTC);
        auto config = AppConfig::defaultDocument();
        config.trash = QList<TrashEntry>{entry};
        EXPECT_TRUE(config.encode().contains(c.number)) << c.number;
    }
    // 978,307,200 is the Unix time of 1 January 2001 UTC in seconds, so 0.25 seconds after it is
    // that value in milliseconds plus 250.
    EXPECT_EQ(
        ReferenceDate::fromSecondsSince2001(0.25).toMSecsSinceEpoch(), 978307200LL * 1000 + 250);
}

// Slugs are lowercased and Polish and Latin diacritics folded, with Ł giving l. Any run of other
// characters, emoji included, becomes one hyphen, trimmed at both ends. ß and Greek letters stay
// as letters. A name with nothing left gives the fallback "temat" with the Polish interface
// language set.
TEST(AppConfigProjectId, SlugsAndSuffixes) {
    UILang::setSetting(QStringLiteral("pl"));
    const struct {
        const char* name;
        const char* id;
    } cases[] = {
        {"Nowy Projekt — Łódź 2024!", "nowy-projekt-lodz-2024"},
        {"Zażółć gęślą jaźń", "zazolc-gesla-jazn"},
        {"  --Ala_ma kota--  ", "ala-ma-kota"},
        {"Café Übermaß", "cafe-ubermaß"},
        {"🎉🎉 !!", "temat"},
        {"ŁÓDŹ🙂x", "lodz-x"},
        {"Ελλάδα 2", "ελλαδα-2"},
    };
    // With no projects, no suffix is ever needed.
    const AppConfig empty{};
    for (const auto& c : cases)
        EXPECT_EQ(empty.uniqueProjectId(QString::fromUtf8(c.name)), QString::fromUtf8(c.id))
            << c.name;

    AppConfig config;
    for (const auto* id : {"temat", "temat-2", "nowy-projekt-lodz-2024"}) {
        Project project;
        project.id = QString::fromUtf8(id);
        config.projects.append(project);
    }
    // temat and temat-2 are both taken, so the first free suffix is 3. A slug taken once gets -2.
    EXPECT_EQ(config.uniqueProjectId(QStringLiteral("???")), QStringLiteral("temat-3"));
    EXPECT_EQ(config.uniqueProjectId(QString::fromUtf8("Nowy Projekt — Łódź 2024!")),
        QStringLiteral("nowy-projekt-lodz-2024-2"));
}

// Absent or whitespace-only values give no path. A leading ~ alone or with /, or ~user, is
// expanded to that home directory when it exists and kept as written otherwise. Nothing is
// trimmed, so a leading space stops expansion and a trailing space stays.
TEST(AppConfigProject, RepoPath) {
    const auto home = QDir::homePath();
    const struct {
        std::optional<QString> repo;
        std::optional<QString> path;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {QStringLiteral("   "), std::nullopt},
        {QStringLiteral("\t \t"), std::nullopt},
        {QStringLiteral("~/code/app"), home + QStringLiteral("/code/app")},
        {QStringLiteral("~"), home},
        {QStringLiteral(" ~/x"), QStringLiteral(" ~/x")},
        {QStringLiteral("/srv/repo "), QStringLiteral("/srv/repo ")},
        {QStringLiteral("~root/x"), QStringLiteral("/root/x")},
        {QStringLiteral("~no-such-user-here/x"), QStringLiteral("~no-such-user-here/x")},
    };
    for (const auto& c : cases) {
        Project project;
        project.repo = c.repo;
        EXPECT_EQ(project.repoPath(), c.path)
            << c.repo.value_or(QStringLiteral("<absent>")).toStdString();
    }
}

TEST(AppConfigProject, LinkedFigmaFiles) {
    Project project;
    project.figmaFiles = QList<FigmaLink>{};
    // With an empty figmaFiles list, the link is taken from figmaURL. The key is the path segment
    // after /design/, and the name is a localized default text.
    project.figmaURL = QStringLiteral("https://www.figma.com/design/AbC123/Makieta?node-id=1");
    UILang::setSetting(QStringLiteral("pl"));
    EXPECT_EQ(project.linkedFigmaFiles(),
        (QList<FigmaLink>{{QStringLiteral("AbC123"), QStringLiteral("Plik z Figmy")}}));
    UILang::setSetting(QStringLiteral("en"));
    EXPECT_EQ(project.linkedFigmaFiles().value(0).name, QStringLiteral("Figma file"));

    project.figmaURL = QStringLiteral("https://www.figma.com/files/team/1");
    // A Figma address without a /design/ key gives no linked file.
    EXPECT_TRUE(project.linkedFigmaFiles().isEmpty());

    const QList<FigmaLink> linked{
        {QStringLiteral("b"), QStringLiteral("B")}, {QStringLiteral("b"), QStringLiteral("B")}};
    project.figmaFiles = linked;
    // A non-empty figmaFiles list is returned as it stands.
    EXPECT_EQ(project.linkedFigmaFiles(), linked) << "kept as linked, duplicates included";
    // Clears the interface language so later tests do not run with English set.
    UILang::setSetting(QString());
}

} // namespace
