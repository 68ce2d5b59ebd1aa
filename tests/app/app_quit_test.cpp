#include <gtest/gtest.h>

#include <QDialog>
#include <QTest>

#include "app/app_quit.h"

namespace {

// Ctrl+Q reaches the application from whichever window has the keyboard: the main window, and a
// sheet or a modal dialog in front of it, which keep the main window's own shortcuts from firing.
TEST(QuitKey, CtrlQQuitsFromEveryWindow) {
    QuitKey key(*QCoreApplication::instance());
    int presses = 0;
    QObject::connect(&key, &QuitKey::pressed, [&presses] { ++presses; });
    QWidget window;
    window.resize(800, 600);
    window.show();

    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(presses, 1);
    QTest::keyClick(&window, Qt::Key_Q);
    QTest::keyClick(&window, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(presses, 1) << "other keys are left alone";

    for (const auto modality : {Qt::WindowModal, Qt::ApplicationModal}) {
        QDialog dialog(&window);
        dialog.setWindowModality(modality);
        dialog.open();
        QTest::keyClick(&dialog, Qt::Key_Q, Qt::ControlModifier);
    }
    EXPECT_EQ(presses, 3);
}

} // namespace
