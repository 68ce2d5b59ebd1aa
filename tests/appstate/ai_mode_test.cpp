/*
 * Checks how AppState resolves the AI mode for a project, a group, an item or a page, from a
 * configuration written into the test home. The level nearest to the place that sets a mode wins,
 * from the group up through its parents to the project and then the document. A local mode
 * resolves as off. The setters change the configuration only when the value differs.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include "appstate/app_state.h"
#include "library/paths.h"
#include "support/library_fixture.h"
#include "support/test_home.h"

using namespace LibraryFixture;

namespace {

const auto kOff = AIMode::off;
const auto kClaude = AIMode::claude;

TEST(AIModeResolution, NearestLevelWinsAndLocalCountsAsOff) {
    // Builds a 31-level chain of groups: d-1 is the root and holds claude, and each d-n has
    // d-(n-1) as its parent. d-30 still inherits claude from d-1. d-31 gets the project's off
    // instead, so the walk up from d-31 does not reach d-1.
    QList<ItemGroup> chain;
    for (int level = 1; level <= 31; ++level)
        chain.append(group(QStringLiteral("d-%1").arg(level), "D",
            level == 1 ? std::nullopt : std::optional(QStringLiteral("d-%1").arg(level - 1)),
            level == 1 ? std::optional(kClaude) : std::nullopt));
    auto off = project("off", "Off",
        {group("g-on", "On", std::nullopt, kClaude),
            group("g-sub", "Sub", QStringLiteral("g-on"))});
    off.aiMode = kOff;
    auto local = project("local", "Local");
    local.aiMode = AIMode::local;
    auto deep = project("deep", "Deep", chain);
    deep.aiMode = kOff;
    // The inbox's own record is set to off, yet the inbox resolves to claude, as the table below
    // shows.
    auto inboxRecord = project("_inbox", "Inbox");
    inboxRecord.aiMode = kOff;
    writeConfig(configWith({off, local, deep, inboxRecord, project("plain", "Plain")}));
    AppState state;

    const struct {
        const char* projectId;
        std::optional<QString> groupId;
        AIMode expected;
    } places[] = {
        {"plain", std::nullopt, kClaude},
        {"unknown", std::nullopt, kClaude},
        {"off", std::nullopt, kOff},
        {"off", QStringLiteral("g-on"), kClaude},
        {"off", QStringLiteral("g-sub"), kClaude},
        {"off", QStringLiteral("g-missing"), kOff},
        {"local", std::nullopt, kOff},
        {"_inbox", std::nullopt, kClaude},
        {"deep", QStringLiteral("d-30"), kClaude},
        {"deep", QStringLiteral("d-31"), kOff},
    };
    for (const auto& c : places)
        EXPECT_EQ(state.aiMode(c.projectId, c.groupId), c.expected)
            << c.projectId << " " << c.groupId.value_or("-").toStdString();

    SessionMeta meta;
    meta.projectId = QStringLiteral("plain");
    meta.aiMode = AIMode::local;
    // A mode set on the item itself wins over its project. Here local on an item in a project that
    // resolves to claude still gives no Claude.
    EXPECT_FALSE(state.usesClaude(meta)) << "an item's own local mode never uses Claude";
    meta.aiMode = std::nullopt;
    meta.projectId = QStringLiteral("_inbox");
    EXPECT_TRUE(state.usesClaude(meta));

    // Home and inbox pages follow the document default. Trash, an unknown group and a missing item
    // give off. A group page is found by its id alone, without naming its project.
    EXPECT_EQ(state.aiModeForNav(Nav::home()), kClaude);
    EXPECT_EQ(state.aiModeForNav(Nav::inbox()), kClaude);
    EXPECT_EQ(state.aiModeForNav(Nav::trash()), kOff);
    EXPECT_EQ(state.aiModeForNav(Nav::group("g-none")), kOff);
    EXPECT_EQ(state.aiModeForNav(Nav::item("missing")), kOff);
    EXPECT_EQ(state.aiModeForNav(Nav::group("g-sub")), kClaude);
}

TEST(AIModeResolution, LocalDocumentDefaultIsOff) {
    auto config = configWith({project("p", "P")});
    // A document-level local mode resolves as off both for a project without a mode of its own and
    // for the home page.
    config.aiMode = AIMode::local;
    writeConfig(config);
    AppState state;
    EXPECT_EQ(state.aiMode("p", std::nullopt), kOff);
    EXPECT_EQ(state.aiModeForNav(Nav::home()), kOff);
}

TEST(AIModeSetters, StoreClearAndWriteOnlyOnChange) {
    writeConfig(configWith({project("p", "P", {group("g-1", "G", std::nullopt, kClaude)})}));
    AppState state;
    // Removing the file lets the test see whether a setter wrote the configuration again.
    QFile::remove(Paths::config());

    state.setGroupAIMode(kClaude, QStringLiteral("g-1"));
    EXPECT_FALSE(QFileInfo::exists(Paths::config())) << "same value: no write";

    // Clearing the group's mode is a change, so the mode is stored as absent and the file is
    // written.
    state.setGroupAIMode(std::nullopt, QStringLiteral("g-1"));
    EXPECT_FALSE(state.project("p")->groups->first().aiMode.has_value());
    EXPECT_TRUE(QFileInfo::exists(Paths::config()));

    state.setAIMode(kOff, QStringLiteral("p"));
    EXPECT_EQ(state.project("p")->aiMode, kOff);
    // Unknown project and group ids leave the configuration untouched.
    const auto before = state.config;
    state.setAIMode(kOff, QStringLiteral("nobody"));
    state.setGroupAIMode(kOff, QStringLiteral("g-nobody"));
    EXPECT_EQ(state.config, before);
}

} // namespace
