/*
 * Checks that XDG base folder variables holding a relative value are treated as unset.
 * XdgBaseDirs::folder gives an empty string for them, and dropRelative removes them from the
 * environment while keeping absolute ones. RuntimeDir then falls back to folders under the home
 * instead of resolving against the working folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include "platform/runtime_dir.h"
#include "platform/xdg_base_dirs.h"
#include "support/test_home.h"

namespace {

// A relative base folder counts as unset: kept, it would be found in the working folder.
TEST(XdgBaseDirs, ARelativeValueCountsAsUnset) {
    // Each value is paired with whether it should survive; only the value starting with '/' is
    // kept, and an empty value counts as unset too.
    const struct {
        QByteArray value;
        bool kept;
    } cases[] = {
        {"/abs/data", true},
        {"reldata", false},
        {"./reldata", false},
        {"../up", false},
        {"~/data", false}, // no shell expands it
        {":/resource", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        qputenv("XDG_DATA_HOME", c.value);
        EXPECT_EQ(XdgBaseDirs::folder("XDG_DATA_HOME"), c.kept ? QString::fromUtf8(c.value) : "");
        // The IsSet check below shows that dropRelative removes the variable rather than leaving
        // it empty.
        XdgBaseDirs::dropRelative();
        EXPECT_EQ(qEnvironmentVariableIsSet("XDG_DATA_HOME"), c.kept);
        EXPECT_EQ(qgetenv("XDG_DATA_HOME"), c.kept ? c.value : "");
    }
    qunsetenv("XDG_DATA_HOME");
    // An unset variable reads the same as a relative one.
    EXPECT_EQ(XdgBaseDirs::folder("XDG_DATA_HOME"), "");
}

TEST(XdgBaseDirs, EveryBaseFolderVariableIsDroppedWhenRelative) {
    for (const auto* variable :
        {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"})
        qputenv(variable, "relative");
    // One of the five variables is given an absolute value, to show that dropRelative removes only
    // the relative ones.
    qputenv("XDG_CACHE_HOME", "/abs/cache");
    XdgBaseDirs::dropRelative();
    for (const auto* variable :
        {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"})
        EXPECT_FALSE(qEnvironmentVariableIsSet(variable)) << variable;
    EXPECT_EQ(qgetenv("XDG_CACHE_HOME"), "/abs/cache");
}

// The private folders never land in the working folder, even where a folder of that relative
// name exists there.
TEST(XdgBaseDirs, PrivateFoldersIgnoreRelativeValues) {
    const auto home = TestHome::path();
    const auto before = QDir::currentPath();
    // The working folder is changed for this test, so it is restored on every exit, including a
    // failed assertion.
    const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
    QDir(home).mkpath("work/relrun");
    // The working folder holds a relrun folder, so a relative XDG_RUNTIME_DIR, if it were
    // honoured, would resolve to a folder that exists.
    ASSERT_TRUE(QDir::setCurrent(home + "/work"));
    qputenv("XDG_RUNTIME_DIR", "relrun");
    qputenv("XDG_CACHE_HOME", "relcache");

    // Both paths fall back to .cache/vessamoor under the home, ignoring the relative
    // XDG_RUNTIME_DIR and XDG_CACHE_HOME.
    EXPECT_EQ(RuntimeDir::path(), home + "/.cache/vessamoor/tmp");
    EXPECT_EQ(RuntimeDir::cachePath(), home + "/.cache/vessamoor");
    // Nothing new was created in the working folder, and relrun was left empty.
    EXPECT_EQ(QDir(home + "/work").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList{"relrun"});
    EXPECT_TRUE(QDir(home + "/work/relrun").isEmpty());
}

} // namespace
