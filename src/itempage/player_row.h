#pragma once

#include <QWidget>

class AudioPlayerModel;
class HoverButton;
class QLabel;
class WaveformBars;

// The player's row: the round play button, the waveform that seeks on a click, and the time.
// Full in the player card, compact while the player is pinned to the top of the page.
class PlayerRow : public QWidget {
    Q_OBJECT
public:
    PlayerRow(AudioPlayerModel& model, bool compact, QWidget* parent = nullptr);

    // The counter as shown: the length at rest, the running time once played; compact it
    // shows "time / length".
    QString counterText() const;

private:
    void refresh();

    AudioPlayerModel& m_model;
    bool m_compact;
    HoverButton* m_button;
    WaveformBars* m_bars;
    QLabel* m_counter;
};

// The player card of the item page: the full row on a card.
class AudioPlayerView : public QWidget {
    Q_OBJECT
public:
    explicit AudioPlayerView(AudioPlayerModel& model, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
