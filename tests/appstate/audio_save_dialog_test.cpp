/*
 * Checks saveAudioWithDialog, which asks where to save an item's recording and then copies it
 * there. The file dialog is modal, so the tests answer it from inside its own event loop, either
 * with a repeating timer or with ModalAnswers. The copy is checked by waiting until the
 * destination holds the recording's bytes, because it may land after the call returns.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "appstate/app_state.h"
#include "appstate/views/audio_save_dialog.h"
#include "library/file_io.h"
#include "support/interface_language.h"
#include "support/library_fixture.h"
#include "support/modal_answers.h"
#include "support/save_names.h"
#include "support/test_home.h"

using namespace LibraryFixture;

namespace {

TEST(AudioSaveDialog, SuggestsTheReadableNameAndSavesWhereTheUserChose) {
    // The suggested name and the dialog title are checked in Polish.
    const InterfaceLanguage polish("pl");
    writeConfig(configWith({project("p", "Projekt")}));
    // "rec" has a recording with a title and a date, while "silent" has no audio file.
    writeItem("rec", "p", std::nullopt, QDateTime(QDate(2025, 3, 3), QTime(12, 0), Qt::UTC),
        [](SessionMeta& meta) {
            meta.title = "Rozmowa";
            meta.audioFile = "audio.m4a";
        });
    TestHome::writeFile("Vessamoor/sessions/rec/audio.m4a", "AAC");
    writeItem("silent", "p");
    AppState state;

    int dialogs = 0;
    const auto destination = TestHome::path() + QStringLiteral("/rozmowa.m4a");
    QTimer answer;
    // Fires every 20 ms and does nothing until a file dialog is the active modal widget. So it
    // answers the dialog while that dialog's loop runs.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        ++dialogs;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Zapisz nagranie"));
        // The suggestion is the title, an en dash, the short Polish date, and the recording's
        // extension.
        EXPECT_EQ(
            dialog->findChild<QLineEdit*>()->text(), QStringLiteral("Rozmowa – 3 mar 2025.m4a"));
        // Typed over the suggestion, as a user would.
        dialog->findChild<QLineEdit*>()->setText(destination);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    answer.start(20);

    // An item without a recording opens no dialog.
    saveAudioWithDialog(state, *state.item("silent"), nullptr);
    EXPECT_EQ(dialogs, 0) << "no recording, no dialog";
    saveAudioWithDialog(state, *state.item("rec"), nullptr);
    EXPECT_EQ(dialogs, 1);
    // The copy is waited for, because it may finish after the call returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return FileIO::readBytes(destination) == "AAC"; }, 5000));
}

// The file saved ends in the recording's extension whatever name is typed, also when the title
// holds dots of its own.
TEST(AudioSaveDialog, TheFileSavedEndsInTheRecordingsExtension) {
    const InterfaceLanguage polish("pl");
    writeConfig(configWith({project("p", "Projekt")}));
    writeItem("rec", "p", std::nullopt, QDateTime(QDate(2025, 3, 3), QTime(12, 0), Qt::UTC),
        [](SessionMeta& meta) {
            // The title holds dots of its own, which must not be taken as the start of an
            // extension.
            meta.title = "Umowa ABC sp. z o.o";
            meta.audioFile = "audio.m4a";
        });
    TestHome::writeFile("Vessamoor/sessions/rec/audio.m4a", "AAC");
    AppState state;
    // Each typed name comes with the name the file must end up with. Each one is answered through
    // a single modal dialog.
    for (const auto& name : saveNames(QStringLiteral("m4a"))) {
        SCOPED_TRACE(name.typed.toStdString());
        ModalAnswers answers({ModalAnswers::typeName(name.typed)});
        saveAudioWithDialog(state, *state.item("rec"), nullptr);
        EXPECT_EQ(answers.taken(), 1);
        const auto path = TestHome::path() + u'/' + name.written;
        EXPECT_TRUE(QTest::qWaitFor([&] { return FileIO::readBytes(path) == "AAC"; }, 20000));
    }
    // No file named plain "Fa" is left in the home.
    EXPECT_FALSE(QFileInfo::exists(TestHome::path() + QStringLiteral("/Fa")));

    // A recording without an extension: nothing of the title is taken for one.
    writeItem("bare", "p", std::nullopt, QDateTime(QDate(2025, 3, 3), QTime(12, 0), Qt::UTC),
        [](SessionMeta& meta) {
            meta.title = "Wersja 1.2";
            // The audio file has no extension, and the title "Wersja 1.2" contains a dot.
            meta.audioFile = "audio";
        });
    TestHome::writeFile("Vessamoor/sessions/bare/audio", "RAW");
    // Reloads the state so that it sees the item written after it was built.
    state.reloadSessions();
    ModalAnswers answers({ModalAnswers::typeName(QStringLiteral("Fb"))});
    saveAudioWithDialog(state, *state.item("bare"), nullptr);
    const auto path = TestHome::path() + QStringLiteral("/Fb");
    // "Fb" is written exactly as typed, with nothing of the title's "1.2" taken for an extension.
    EXPECT_TRUE(QTest::qWaitFor([&] { return FileIO::readBytes(path) == "RAW"; }, 20000));
}

} // namespace
