/*
 * Drives a shown ItemPage with real pointer and keyboard input sent through xdotool, checking two
 * things: a click in the waveform seeks without playing, and typed description text is saved only
 * after a pause. SetUp writes a project config and a note item with 95 s of audio. It builds
 * AppState and then the page on fake playbacks, and waits until the window is exposed. Then,
 * through the fake player the page just created, it reports the length, so clicks on the waveform
 * can map to times. storedNote reloads the item's metadata from disk, so it sees only what was
 * actually written.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QTextEdit>

#include "appstate/app_state.h"
#include "itempage/audio_player_model.h"
#include "itempage/fake_playback.h"
#include "itempage/item_page.h"
#include "itempage/note_field.h"
#include "itempage/player_row.h"
#include "support/library_fixture.h"
#include "support/test_desktop.h"
#include "support/test_home.h"
#include "support/xdotool.h"

using namespace LibraryFixture;

namespace {

const QString kNote = QStringLiteral("2024-03-02_090500_p");

class ItemPageOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        writeConfig(configWith({project("p", "Sklep")}));
        writeItem(kNote, "p", std::nullopt, QDateTime(QDate(2024, 3, 2), QTime(9, 5)),
            [](SessionMeta& meta) {
                meta.kind = "note";
                meta.audioFile = "audio.m4a";
                meta.duration = 95;
                meta.title = "Przegląd koszyka";
            });
        state = std::make_unique<AppState>();
        page = std::make_unique<ItemPage>(*state, kNote, players.factory());
        page->setGeometry(40, 40, 1070, 760);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), TestDesktop::patienceMs));
        ASSERT_NE(players.last, nullptr);
        // The page must exist first: players.last is the fake it created. Until a length is known,
        // a click on the waveform has no seconds to map to.
        emit players.last->durationKnown(95);
    }

    std::optional<QString> storedNote() const {
        return SessionMeta::load(state->item(kNote)->dir)->userNote;
    }

    FakePlaybacks players;
    std::unique_ptr<AppState> state;
    std::unique_ptr<ItemPage> page;
};

} // namespace

TEST_F(ItemPageOnScreen, ClickInTheWaveformSeeksAndStaysPaused) {
    auto* card = page->findChild<AudioPlayerView*>();
    ASSERT_NE(card, nullptr);
    auto* bars = card->row()->waveform();
    ASSERT_TRUE(Xdotool::click(*bars));
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->audio().time() > 0; }, 20000));
    // 47.5 is half of the 95 s, so the click is expected at the waveform's middle. The tolerance
    // is the seconds one pixel covers: with 950 px that is 0.1 s.
    EXPECT_NEAR(page->audio().time(), 47.5, 95.0 / bars->width());
    EXPECT_FALSE(page->audio().playing());
    EXPECT_FALSE(players.last->calls.contains("play"));
    // Moving the pointer off the waveform ends its hover, so the counter shows the paused position
    // and not the time under the pointer.
    ASSERT_TRUE(Xdotool::moveTo(*page, QPoint(5, 5)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return card->row()->counterText() == "0:47"; }, 20000));
}

TEST_F(ItemPageOnScreen, TypingSavesTheDescriptionAfterAPause) {
    auto* field = page->noteField()->field();
    ASSERT_TRUE(Xdotool::click(*field, QPoint(20, field->height() / 2)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 20000));
    // Timed from the moment the last key reaches the field, however late that is.
    QElapsedTimer sinceLastKey;
    std::optional<bool> storedAtLastKey;
    const QObject listening; // ends the connection with this test's locals
    QObject::connect(field, &QTextEdit::textChanged, &listening, [&] {
        sinceLastKey.start();
        // The check runs when the whole text has arrived, so it records whether anything was
        // already on disk at the last keystroke.
        if (field->toPlainText() == "od Anny")
            storedAtLastKey = storedNote().has_value();
    });
    // Keys arrive 60 ms apart, so every keystroke restarts the pause, and nothing may be saved
    // until the typing stops.
    ASSERT_TRUE(Xdotool::run({"type", "--delay", "60", "od Anny"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedAtLastKey.has_value(); }, 20000));
    EXPECT_FALSE(*storedAtLastKey) << "saved while typing";
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedNote() == "od Anny"; }, 20000));
    // A coarse timer may fire a little early, never much.
    EXPECT_GE(sinceLastKey.elapsed(), NoteEditor::debounceMs - 100);
    // Focus is checked after the save, so a save that rebuilds or refocuses widgets would fail
    // here.
    EXPECT_TRUE(field->hasFocus()); // the save did not take the field away
}
