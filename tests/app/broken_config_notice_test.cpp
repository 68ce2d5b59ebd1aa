/*
 * Writes an unparsable config.json once per interface language and checks that AppState keeps the
 * file whole in the library root. It checks that the notice ends with the kept file's path and
 * that its button shows that file through a file manager served on a private session bus. A second
 * AppState then has nothing to report, and the kept copy stays untouched.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QTest>
#include <QUrl>

#include "app/views/broken_config_notice.h"
#include "app/views/error_dialog.h"
#include "appstate/app_state.h"
#include "library/file_io.h"
#include "library/paths.h"
#include "look/ghost_button.h"
#include "support/file_manager_server.h"
#include "support/interface_language.h"
#include "support/notification_server.h"
#include "support/test_home.h"

namespace {

TEST(BrokenConfigNotice, SaysOnceWhereTheUnreadableFileIsAndShowsItThere) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.running());
    FileManagerServer fileManager;
    ASSERT_TRUE(fileManager.start(bus.address()));
    struct Case {
        const char* language;
        QString message; // before the path
        QString button;
    };
    const Case cases[] = {
        {"pl",
            QStringLiteral("Nie udało się odczytać pliku config.json, więc Vessamoor uruchomił się "
                           "z domyślnymi tematami i ustawieniami. Twój plik nie zginął: leży "
                           "tutaj: "),
            QStringLiteral("Pokaż w menedżerze plików")},
        {"en",
            QStringLiteral("Vessamoor couldn't read config.json, so it started with the default "
                           "topics and settings. Your file isn't lost: it is here: "),
            QStringLiteral("Show in file manager")},
    };
    QWidget window;
    for (const auto& [language, message, button] : cases) {
        // Each round's content differs, so the kept copy read back belongs to this round.
        const QByteArray broken = QByteArray("{ \"projects\": [ broken by ") + language;
        TestHome::writeFile(QStringLiteral("Vessamoor/config.json"), broken);
        fileManager.shown.clear();
        AppState state;
        // AppState applies its own interface language, so the language under test is set after it.
        const InterfaceLanguage shown(language); // after the state, which applies its own
        ASSERT_TRUE(state.brokenConfigKept) << language;
        const auto kept = *state.brokenConfigKept;
        EXPECT_EQ(FileIO::readBytes(kept), broken) << "the file is kept whole";
        EXPECT_EQ(QFileInfo(kept).path(), Paths::root());

        auto* box = BrokenConfigNotice::show(state, &window);
        ASSERT_TRUE(box) << language;
        // The message text is followed directly by the full path of the kept copy.
        EXPECT_EQ(box->messageLabel()->text(), message + kept) << language;
        ASSERT_TRUE(box->actionButton());
        EXPECT_EQ(box->actionButton()->title(), button);
        QTest::mouseClick(box->actionButton(), Qt::LeftButton);
        ASSERT_TRUE(fileManager.waitForRequest()) << language;
        // The file manager receives one item, the kept file's URL.
        EXPECT_EQ(fileManager.shown.value(0), QStringList{QUrl::fromLocalFile(kept).toString()});

        // The next start reads a sound file, or writes a fresh one: nothing more to tell.
        const AppState restarted;
        // The restarted state reports no kept file, so show gives no notice.
        EXPECT_FALSE(restarted.brokenConfigKept);
        EXPECT_EQ(BrokenConfigNotice::show(restarted, &window), nullptr);
        EXPECT_EQ(FileIO::readBytes(kept), broken);
    }
}

} // namespace
