/*
 * Tests the player counter's text rules and the hover behaviour of PlayerRow. LoadedModel loads an
 * AudioPlayerModel on fake playbacks from paths that do not exist, then reports a length through
 * the fake, so no real file or player is needed. pointAt and leave send synthetic mouse-move and
 * Leave events straight to a widget, with no real pointer.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>

#include "itempage/audio_player_model.h"
#include "itempage/fake_playback.h"
#include "itempage/player_row.h"
#include "support/eventually.h"
#include "support/snapshot.h"

namespace {

// A model with a fake player that knows its length.
struct LoadedModel {
    explicit LoadedModel(double duration)
        : model(players.factory()) {
        model.load("/nowhere/audio.m4a", "/nowhere/waveform.json");
        // A length is known only after the fake reports it. Until then a hover has no seconds to
        // map to.
        emit players.last->durationKnown(duration);
    }
    FakePlaybacks players;
    AudioPlayerModel model;
};

void pointAt(QWidget* widget, qreal x) {
    QMouseEvent move(QEvent::MouseMove, QPointF(x, widget->height() / 2.0),
        widget->mapToGlobal(QPointF(x, widget->height() / 2.0)), Qt::NoButton, Qt::NoButton,
        Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

void leave(QWidget* widget) {
    QEvent leaving(QEvent::Leave);
    QApplication::sendEvent(widget, &leaving);
}

} // namespace

TEST(PlayerCounter, Texts) {
    struct Case {
        bool compact;
        double time, duration;
        bool playing;
        std::optional<double> hover;
        QString text;
    };
    // Traced: paused at 0 the full form shows the length, 1:35 for 95 s. Paused at 47.5 it shows
    // 0:47, seconds cut down. Playing at 0 shows 0:00. A hover at 90 overrides the clock as 1:30.
    // The compact form appends " / " and the length.
    const std::vector<Case> cases = {
        {false, 0, 95, false, std::nullopt, "1:35"},
        {false, 47.5, 95, false, std::nullopt, "0:47"},
        {false, 0, 95, true, std::nullopt, "0:00"},
        {false, 10, 120, true, 90, "1:30"},
        {true, 10, 120, true, 90, "1:30 / 2:00"},
        {true, 10, 120, true, std::nullopt, "0:10 / 2:00"},
        {true, 0, 0, false, std::nullopt, "0:00 / 0:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlayerCounter::text(c.compact, c.time, c.duration, c.playing, c.hover), c.text)
            << c.text.toStdString();
    // Every digit becomes 0 while separators and the number of digits stay.
    EXPECT_EQ(PlayerCounter::zeros("12:34 / 1:02:03"), "00:00 / 0:00:00");
    EXPECT_EQ(PlayerCounter::widest(false, 3605), "00:00");
    // For 3605 s the compact widest text ends with the length as 60:05, after a zeroed time.
    EXPECT_EQ(PlayerCounter::widest(true, 3605), "00:00 / 60:05");
}

TEST(PlayerRowTest, HoverShowsTheTimeUnderThePointer) {
    Snapshot::useTheme();
    LoadedModel loaded(120);
    QWidget window;
    window.resize(760, 200);
    auto* card = new AudioPlayerView(loaded.model, &window);
    card->setGeometry(20, 30, 720, card->sizeHint().height());
    // Passing true gives the compact form, seen in its counter's "time / length" text.
    auto* pinned = new PlayerRow(loaded.model, true, &window);
    pinned->setGeometry(20, 140, 720, pinned->sizeHint().height());
    window.show();
    settleEvents();

    auto* row = card->row();
    auto* bars = row->waveform();
    EXPECT_EQ(row->counterText(), "2:00");
    // Three quarters of the width of a 120 s recording is 90 s, shown as 1:30.
    pointAt(bars, bars->width() * 0.75);
    EXPECT_EQ(bars->hoverLabelText(), "1:30");
    EXPECT_EQ(row->counterText(), "1:30");
    EXPECT_TRUE(row->isCounterHighlighted());
    // Each row has its own hover: the pinned one is not affected.
    EXPECT_EQ(pinned->counterText(), "0:00 / 2:00");
    // A quarter of the width is 30 s, so the compact counter reads 0:30 / 2:00.
    pointAt(pinned->waveform(), pinned->waveform()->width() * 0.25);
    EXPECT_EQ(pinned->counterText(), "0:30 / 2:00");
    Snapshot::save(window.grab().toImage(), "player_full_and_pinned_hover");

    // After Leave, the counter returns to showing the length, since the model is paused at 0.
    leave(bars);
    EXPECT_EQ(bars->hoverLabelText(), "");
    EXPECT_EQ(row->counterText(), "2:00");
    EXPECT_FALSE(row->isCounterHighlighted());
}
