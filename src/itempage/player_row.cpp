#include "itempage/player_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>

#include "appstate/app_state.h"
#include "itempage/audio_player_model.h"
#include "library/localization.h"
#include "look/hover_button.h"
#include "look/icons.h"
#include "look/plain_text.h"
#include "look/theme.h"

namespace {

// The round play/pause button: coral under the pointer.
class PlayButton : public HoverButton {
public:
    PlayButton(AudioPlayerModel& model, int diameter)
        : HoverButton([&model] { model.toggle(); })
        , m_model(model)
        , m_diameter(diameter) {
        setFixedSize(diameter, diameter);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isHovering() ? Theme::coral() : Theme::selected());
        painter.drawEllipse(QRectF(rect()));
        Icons::paint(painter, QRectF(rect()),
            m_model.playing() ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"),
            m_diameter * 0.37, isHovering() ? QColor(Qt::white) : Theme::ink());
    }

private:
    AudioPlayerModel& m_model;
    int m_diameter;
};

} // namespace

// The 72 bars of the waveform, coral up to the play position; a click seeks there without
// changing whether it plays.
class WaveformBars : public QWidget {
public:
    WaveformBars(AudioPlayerModel& model, int height)
        : m_model(model) {
        setFixedHeight(height);
        setMinimumWidth(120);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const auto& samples = m_model.samples();
        const int count = samples.isEmpty() ? AudioPlayerModel::bars : int(samples.size());
        const qreal slot = qreal(width()) / count;
        const auto progress = m_model.progress();
        for (int i = 0; i < count; ++i) {
            const qreal level = samples.isEmpty() ? 0.15 : samples[i];
            const qreal barHeight = std::max(level * height(), 4.0);
            const QRectF bar(
                slot * i + (slot - 2.5) / 2, (height() - barHeight) / 2, 2.5, barHeight);
            painter.setBrush(qreal(i) / count < progress
                    ? Theme::coral()
                    : Theme::withOpacity(Theme::inkFaint(), 0.55));
            painter.drawRoundedRect(bar, 1.25, 1.25);
        }
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || width() < 1)
            return;
        const auto fraction = std::clamp(event->position().x() / width(), 0.0, 1.0);
        m_model.seek(fraction * m_model.duration(), m_model.playing());
    }

private:
    AudioPlayerModel& m_model;
};

PlayerRow::PlayerRow(AudioPlayerModel& model, bool compact, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_compact(compact)
    , m_button(new PlayButton(model, compact ? 30 : 34))
    , m_bars(new WaveformBars(model, compact ? 24 : 32))
    , m_counter(plainLabel({}, Theme::text(compact ? 13 : 17), Theme::inkSoft())) {
    m_counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(compact ? 14 : 18);
    row->addWidget(m_button);
    row->addWidget(m_bars, 1);
    row->addWidget(m_counter);

    for (auto signal : {&AudioPlayerModel::playingChanged, &AudioPlayerModel::timeChanged,
             &AudioPlayerModel::durationChanged, &AudioPlayerModel::samplesChanged})
        connect(&m_model, signal, this, &PlayerRow::refresh);
    refresh();
}

QString PlayerRow::counterText() const {
    return m_counter->text();
}

void PlayerRow::refresh() {
    const auto length = AppState::format(m_model.duration());
    if (m_compact) {
        m_counter->setText(AppState::format(m_model.time()) + QStringLiteral(" / ") + length);
    } else {
        m_counter->setText(
            m_model.playing() || m_model.time() > 0 ? AppState::format(m_model.time()) : length);
    }
    // One width while the time runs: as wide as the widest text the counter can show.
    auto widest = length;
    widest.replace(QRegularExpression(QStringLiteral("\\d")), QStringLiteral("0"));
    if (m_compact)
        widest += QStringLiteral(" / ") + length;
    m_counter->setMinimumWidth(m_counter->fontMetrics().horizontalAdvance(widest));
    setPlainToolTip(m_button, m_model.playing() ? L("Pauza") : L("Odtwórz"));
    m_button->update();
    m_bars->update();
}

AudioPlayerView::AudioPlayerView(AudioPlayerModel& model, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(new PlayerRow(model, false));
}

void AudioPlayerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::border(), 1));
    painter.setBrush(Theme::card());
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}
