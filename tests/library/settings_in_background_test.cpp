#include <gtest/gtest.h>

#include <QSettings>
#include <QThreadPool>

#include "library/background_pool.h"
#include "library/settings_in_background.h"

namespace {

TEST(SettingsInBackground, TheLastValueGivenForEachKeyIsStored) {
    // Many writes at once run on several threads; none may store an older value last.
    for (int i = 0; i < 300; ++i)
        SettingsInBackground::setValue(QStringLiteral("key%1").arg(i % 3), i);
    BackgroundPool::instance()->waitForDone();
    const QSettings settings;
    EXPECT_EQ(settings.value(QStringLiteral("key0")).toInt(), 297);
    EXPECT_EQ(settings.value(QStringLiteral("key1")).toInt(), 298);
    EXPECT_EQ(settings.value(QStringLiteral("key2")).toInt(), 299);
}

} // namespace
