/*
 * Tests FileManager::reveal. When a file manager service answers on the private bus, it is asked
 * to show the item by its fully encoded file URL, and nothing is opened. When there is no such
 * service, or no bus at all, FileOpenerStandIn records the folder that is opened instead.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QUrl>

#include "platform/file_manager.h"
#include "support/file_manager_server.h"
#include "support/notification_server.h"
#include "support/test_home.h"

namespace {

TEST(FileManager, AsksTheFileManagerToShowTheItem) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.running());
    FileManagerServer server;
    ASSERT_TRUE(server.start(bus.address()));
    FileOpenerStandIn opener;
    const auto file = TestHome::writeFile(QStringLiteral("notatki/plan #1.md"), "x");

    FileManager::reveal(file);
    ASSERT_TRUE(server.waitForRequest());
    EXPECT_EQ(
        server.shown.first(), QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)});
    QTest::qWait(100);
    EXPECT_TRUE(opener.opened.isEmpty()) << "nothing is opened when the file manager answers";
}

TEST(FileManager, WithoutAFileManagerOpensTheNearestHoldingFolderNeverTheFile) {
    const auto file = TestHome::writeFile(QStringLiteral("notatki/run.desktop"), "[Desktop Entry]");
    const auto folder = TestHome::path() + QStringLiteral("/notatki");
    // The folder opened is the nearest existing one that holds the path. A file gives its folder,
    // and a folder gives its parent. A missing path under a file gives that file's folder, and a
    // missing chain gives the home. The file is a .desktop entry, yet only its folder is opened.
    const struct {
        QString revealed;
        QString opened;
    } cases[] = {
        {file, folder},
        {folder, TestHome::path()},
        {file + QStringLiteral("/not/there"), folder},
        {TestHome::path() + QStringLiteral("/gone/deeper/x.m4a"), TestHome::path()},
    };

    PrivateSessionBus bus; // a bus on which no file manager runs
    ASSERT_TRUE(bus.running());
    for (const auto& c : cases) {
        FileOpenerStandIn opener;
        FileManager::reveal(c.revealed);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !opener.opened.isEmpty(); }, 5000));
        EXPECT_EQ(opener.opened, QList<QUrl>{QUrl::fromLocalFile(c.opened)})
            << c.revealed.toStdString();
    }
}

TEST(FileManager, WithoutASessionBusOpensTheHoldingFolder) {
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vessamoor-bus");
    const auto file = TestHome::writeFile(QStringLiteral("notatki/a.md"), "x");
    FileOpenerStandIn opener;
    FileManager::reveal(file);
    // The check follows reveal without waiting, so with no bus the folder is opened before reveal
    // returns.
    EXPECT_EQ(opener.opened,
        QList<QUrl>{QUrl::fromLocalFile(TestHome::path() + QStringLiteral("/notatki"))});
}

} // namespace
