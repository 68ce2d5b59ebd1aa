#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "app/views/error_dialog.h"
#include "appstate/app_state.h"
#include "look/ghost_button.h"
#include "platform/system_settings.h"
#include "support/interface_language.h"
#include "support/snapshot.h"
#include "support/test_home.h"

namespace {

const QString kNoMicrophone = QStringLiteral(
    "Brak dostępu do mikrofonu. Podłącz lub włącz mikrofon w Ustawienia systemowe → Dźwięk → "
    "Wejście.");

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
        if (!box || !box->isVisible() || box->result() != 0 || shown.size() > 2)
            return;
        shown.append(box->messageLabel()->text());
        sheet.add(QString::number(shown.size()), box->grab().toImage());
        QTest::mouseClick(
            box->actionButton() ? box->actionButton() : box->okButton(), Qt::LeftButton);
    });
    answer.start(50);
    state.showError(kNoMicrophone, SystemSettings::soundInputUrl());
    answer.stop();
    qputenv("PATH", path);
    sheet.save(QStringLiteral("error_dialog_no_settings_program"));

    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0], kNoMicrophone);
    EXPECT_TRUE(shown[1].contains(u"pavucontrol")) << shown[1].toStdString();
}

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
        EXPECT_EQ(texts.size(), 1) << "the message is the only text: no repeated app name";
    }
    Snapshot::Sheet sheet;
    sheet.add(QStringLiteral("plain"), Snapshot::grab(&plain));
    sheet.add(QStringLiteral("with settings"), Snapshot::grab(&withSettings));
    sheet.save(QStringLiteral("error_dialog"));
}

} // namespace
