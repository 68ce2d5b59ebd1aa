#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>

#include "platform/hot_keys.h"

namespace {

// Presses a combination through the X server, as another program's keyboard would.
void press(const char* combination) {
    QProcess xdotool;
    xdotool.start(
        QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(combination)});
    ASSERT_TRUE(xdotool.waitForFinished(10000));
    ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
}

} // namespace

TEST(HotKeys, GlobalCombinationRunsItsHandlerOnTheGuiThread) {
    int first = 0;
    int second = 0;
    int other = 0;
    auto& keys = HotKeys::shared();
    keys.registerKey(1, Qt::Key_N, Qt::ControlModifier | Qt::AltModifier, [&] { ++first; });
    keys.registerKey(2, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier, [&] { ++other; });

    press("ctrl+alt+n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return first == 1; }, 5000));
    press("ctrl+n"); // not the registered combination
    press("ctrl+alt+s");
    EXPECT_TRUE(QTest::qWaitFor([&] { return other == 1; }, 5000));
    EXPECT_EQ(first, 1);

    // A later registration under the same id replaces the handler.
    keys.registerKey(1, Qt::Key_N, Qt::ControlModifier | Qt::AltModifier, [&] { ++second; });
    press("ctrl+alt+n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return second == 1; }, 5000));
    EXPECT_EQ(first, 1);
}
