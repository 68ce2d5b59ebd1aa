/*
 * Checks the app's message box through the application state and on its own: a message whose
 * settings button cannot open anything leads to a second box, a message already on screen is not
 * stacked over itself, the box's look is snapshotted, and update check results reach the same box.
 * A repeating timer answers each modal box, because each showError call runs the box's own loop
 * and only returns once the box is answered.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "app/updater.h"
#include "app/views/error_dialog.h"
#include "app/views/update_prompt.h"
#include "appstate/app_state.h"
#include "look/ghost_button.h"
#include "platform/system_settings.h"
#include "support/file_manager_server.h"
#include "support/interface_language.h"
#include "support/snapshot.h"
#include "support/test_home.h"

namespace {

const QString kNoMicrophone = QStringLiteral(
    "Brak dostępu do mikrofonu. Podłącz lub włącz mikrofon w Ustawienia systemowe → Dźwięk → "
    "Wejście.");

// Pointing PATH at an empty folder under the test home leaves no program that could open the sound
// input settings, so clicking the settings button has to fail. That failure raises a second box
// telling what to install or open.
TEST(ErrorDialog, SettingsButtonWithoutASettingsProgramSaysWhatToInstallOrOpen) {
    Snapshot::useTheme();
    const auto path = qgetenv("PATH");
    qputenv("PATH", (TestHome::path() + QStringLiteral("/no-programs")).toUtf8());
    AppState state;
    installErrorDialog(state);
    const InterfaceLanguage polish("pl"); // after the state, which applies the configured one

    // Answers each box as it comes up: with its settings button where it has one, else "OK".
    QStringList shown;
    Snapshot::Sheet sheet;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<ErrorDialog*>(QApplication::activeModalWidget());
        // A box that already has a non-zero result has been answered but may still be visible
        // while it closes, so it is not recorded or clicked twice.
        if (!box || !box->isVisible() || box->result() != 0 || shown.size() > 2)
            return;
        shown.append(box->messageLabel()->text());
        sheet.add(QString::number(shown.size()), box->grab().toImage());
        QTest::mouseClick(
            box->actionButton() ? box->actionButton() : box->okButton(), Qt::LeftButton);
    });
    answer.start(50);
    state.showError(kNoMicrophone, SystemSettings::soundInputUrl());
    // Stopped before PATH is restored, so no tick can act while the real PATH is back.
    answer.stop();
    qputenv("PATH", path);
    sheet.save(QStringLiteral("error_dialog_no_settings_program"));

    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], kNoMicrophone);
    EXPECT_TRUE(shown[1].contains(u"pavucontrol")) << shown[1].toStdString();
}

// A message asked for again while it is on screen, as a field does that saves once more when the
// message takes its focus, is not shown over itself; another message is, and once the first is
// answered it shows again when asked.
TEST(ErrorDialog, AMessageOnScreenIsNotShownOverItself) {
    // Trace: the first tick records the first box and marks it read. It then queues a repeat of
    // the same message and a different one from inside that box's loop, without answering it. The
    // repeat is dropped and the other message opens on top. The next tick records that one and
    // clicks OK. The tick after finds the first box already read and answers it. The second call
    // in the test then shows the message again, giving {failed, other, failed}.
    AppState state;
    installErrorDialog(state);
    const auto failed = QStringLiteral("Nie udało się zapisać: session.json");
    const auto other = QStringLiteral("Nie udało się zaimportować: plan.png");
    QStringList shown;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<ErrorDialog*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // The "read" property lets a later tick that finds a box already recorded just answer it
        // instead of recording it again.
        if (!box->property("read").toBool()) {
            box->setProperty("read", true);
            shown.append(box->messageLabel()->text());
            if (shown.size() == 1) {
                // Asked for from the message's own loop, as the field asks.
                QMetaObject::invokeMethod(
                    &state, [&] { state.showError(failed); }, Qt::QueuedConnection);
                QMetaObject::invokeMethod(
                    &state, [&] { state.showError(other); }, Qt::QueuedConnection);
                // Left unanswered so that both queued requests arrive while the first box is still
                // on screen.
                return;
            }
        }
        box->okButton()->click();
    });
    answer.start(20);
    state.showError(failed);
    state.showError(failed);
    answer.stop();
    EXPECT_EQ(shown, (QStringList{failed, other, failed}));
}

// Built directly, without an application state. Only the constructor that takes a button title
// gives the box an action button.
TEST(ErrorDialog, ShowsTheMessageAloneWithTheAppsLook) {
    Snapshot::useTheme();
    const InterfaceLanguage polish("pl");
    ErrorDialog plain(QStringLiteral("Błąd nagrywania: brak miejsca na dysku"));
    ErrorDialog withSettings(kNoMicrophone, QStringLiteral("Otwórz Ustawienia"));
    EXPECT_EQ(plain.windowTitle(), u"Vessamoor");
    EXPECT_FALSE(plain.actionButton());
    ASSERT_TRUE(withSettings.actionButton());
    EXPECT_EQ(withSettings.actionButton()->title(), u"Otwórz Ustawienia");
    for (auto* dialog : {&plain, &withSettings}) {
        const auto texts = dialog->findChildren<QLabel*>();
        // A second label, such as a heading with the app name, would make this count 2.
        EXPECT_EQ(texts.size(), 1) << "the message is the only text: no repeated app name";
    }
    Snapshot::Sheet sheet;
    for (auto* dialog : {&plain, &withSettings}) {
        const auto image = Snapshot::grab(dialog);
        EXPECT_TRUE(Snapshot::showsSheetFrame(image)) << "raised, inside a border";
        sheet.add(
            dialog == &plain ? QStringLiteral("plain") : QStringLiteral("with settings"), image);
    }
    sheet.save(QStringLiteral("error_dialog"));
}

TEST(UpdatePrompt, SaysWhatTheCheckFoundInTheAppsMessageBox) {
    Snapshot::useTheme();
    const InterfaceLanguage polish("pl");
    FileOpenerStandIn browser(QStringLiteral("https"));
    QWidget window;
    window.show();
    Updater updater(false);
    new UpdatePrompt(updater, &window);
    // Looks the box up afresh each time, so once a closed box has deleted itself this returns
    // null, which the waits below rely on.
    const auto shownBox = [&window] { return window.findChild<ErrorDialog*>(); };

    const QUrl page(QStringLiteral("https://example.com/vessamoor/2.0"));
    emit updater.updateFound(QStringLiteral("2.0"), page);
    auto* offer = shownBox();
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->messageLabel()->text(), u"Dostępna jest nowa wersja Vessamoor: 2.0.");
    EXPECT_EQ(offer->okButton()->title(), u"Otwórz stronę pobierania");
    const auto buttons = offer->findChildren<GhostButton*>();
    ASSERT_EQ(buttons.size(), 2);
    Snapshot::save(Snapshot::grab(offer), QStringLiteral("update_prompt"));
    QTest::mouseClick(offer->okButton(), Qt::LeftButton);
    EXPECT_EQ(browser.opened, QList<QUrl>{page});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownBox(); })) << "the closed box deletes itself";

    // "Później" closes it without opening anything.
    emit updater.updateFound(QStringLiteral("2.0"), page);
    auto* later = shownBox();
    ASSERT_TRUE(later);
    for (auto* button : later->findChildren<GhostButton*>()) {
        if (button->title() == u"Później")
            QTest::mouseClick(button, Qt::LeftButton);
    }
    // Checked right after the click, while the pointer still refers to the box that has not yet
    // been deleted.
    EXPECT_FALSE(later->isVisible());
    EXPECT_EQ(browser.opened.size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownBox(); }));

    emit updater.upToDate();
    auto* upToDate = shownBox();
    ASSERT_TRUE(upToDate);
    EXPECT_EQ(upToDate->messageLabel()->text(), u"Masz najnowszą wersję Vessamoor.");
    // An up-to-date result offers no download, so it has a single button.
    EXPECT_EQ(upToDate->findChildren<GhostButton*>().size(), 1) << "only OK";
}

} // namespace
