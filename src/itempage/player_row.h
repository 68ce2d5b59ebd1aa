#pragma once

#include <optional>

#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>

class AudioPlayerModel;
class HoverButton;
class QLabel;

// The time under the pointer while it is over a row's waveform, shared by the waveform and
// the counter of that row.
class HoverState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    std::optional<double> time() const { return m_time; }
    void setTime(std::optional<double> time);

signals:
    void changed();

private:
    std::optional<double> m_time;
};

// The counter's texts, worked out from the player's values.
namespace PlayerCounter {

// Every digit as "0", the rest kept: the width of the widest time of that form.
QString zeros(const QString& text);
// Full: the hover time, else the running time once played, else the length. Compact:
// "time / length", the hover time standing in for the time.
QString text(bool compact, double time, double duration, bool playing, std::optional<double> hover);
// The widest text the counter can show for that length.
QString widest(bool compact, double duration);

} // namespace PlayerCounter

// The 72 bars of the waveform, coral up to the play position; under the pointer the bars up
// to it light up and a label above the bars shows the time there. A click seeks there
// without changing whether it plays.
class WaveformBars : public QWidget {
    Q_OBJECT
public:
    WaveformBars(AudioPlayerModel& model, HoverState& hover, int height, QWidget* parent = nullptr);
    ~WaveformBars() override;

    // The hover label as shown (empty while the pointer is away).
    QString hoverLabelText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // What the bars look like: the picture drawn for it is kept.
    struct Look {
        QSize size;
        qreal pixelRatio = 1;
        QList<float> samples;
        double progress = 0;
        std::optional<double> hovered;
        bool operator==(const Look&) const = default;
    };

    double fractionAt(qreal x) const;
    void setHoverX(std::optional<qreal> x);
    void placeLabel();
    QImage drawBars(const Look& look) const;

    AudioPlayerModel& m_model;
    HoverState& m_hover;
    std::optional<qreal> m_hoverX;
    std::optional<Look> m_drawn;
    QImage m_picture; // of m_drawn
    // Drawn in the window, raised above every sibling, so the card's edge never clips it.
    QPointer<QLabel> m_label;
};

// The player's row: the round play button, the waveform and the time counter. Full in the
// player card, compact while the player is pinned to the top of the page.
class PlayerRow : public QWidget {
    Q_OBJECT
public:
    PlayerRow(AudioPlayerModel& model, bool compact, QWidget* parent = nullptr);

    QString counterText() const;
    bool isCounterHighlighted() const { return m_hover->time().has_value(); }
    WaveformBars* waveform() const { return m_bars; }
    HoverButton* playButton() const { return m_button; }

private:
    void refresh();

    AudioPlayerModel& m_model;
    bool m_compact;
    HoverState* m_hover;
    HoverButton* m_button;
    WaveformBars* m_bars;
    QLabel* m_counter;
};

// The player card of the item page: the full row on a card.
class AudioPlayerView : public QWidget {
    Q_OBJECT
public:
    explicit AudioPlayerView(AudioPlayerModel& model, QWidget* parent = nullptr);

    PlayerRow* row() const { return m_row; }

private:
    PlayerRow* m_row;
};
