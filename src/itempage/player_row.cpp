/*
 * Draws the item player's row and keeps it in step with AudioPlayerModel. PlayerRow owns a
 * HoverState that WaveformBars writes while the pointer is over the bars, and reads it back to
 * pick the counter's text and colour. Every model signal and every hover change runs refresh,
 * which also repaints the button and the bars. WaveformBars keeps its bars as an image tied to a
 * Look value and puts a floating time label in the top-level window. PlayerCounter's free
 * functions build the counter texts from plain values.
 */
#include "itempage/player_row.h"

#include <algorithm>
#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "appstate/app_state.h"
#include "itempage/audio_player_model.h"
#include "library/localization.h"
#include "look/card.h"
#include "look/hover_button.h"
#include "look/icons.h"
#include "look/plain_text.h"
#include "look/theme.h"

void HoverState::setTime(std::optional<double> time) {
    // An unchanged time emits nothing, so the row refreshes only on a real change.
    if (time == m_time)
        return;
    m_time = time;
    emit changed();
}

namespace PlayerCounter {

// Example: a text "12:34" becomes "00:00". Separators keep their place, so the width is that of
// the same format.
QString zeros(const QString& text) {
    QString result = text;
    for (auto& character : result) {
        if (character.isDigit())
            character = u'0';
    }
    return result;
}

// Example: compact, at time 5 of 90 with no hover, shows format(5) / format(90). In full mode a
// paused file at time 0 shows its length. While it plays, or once its time is past 0, it shows the
// running time.
QString text(
    bool compact, double time, double duration, bool playing, std::optional<double> hover) {
    if (compact)
        return AppState::format(hover.value_or(time)) + QStringLiteral(" / ")
            + AppState::format(duration);
    if (hover)
        return AppState::format(*hover);
    return AppState::format(playing || time > 0 ? time : duration);
}

QString widest(bool compact, double duration) {
    const auto length = AppState::format(duration);
    // In compact mode only the time part is zeroed. The length part after the slash never changes
    // while the time runs.
    return compact ? zeros(length) + QStringLiteral(" / ") + length : zeros(length);
}

} // namespace PlayerCounter

namespace {

// The play circle grows by 6 % under the pointer, and the button's frame is sized for that scale.
constexpr qreal kHoverScale = 1.06;

// The round play/pause button: coral and slightly larger under the pointer. Its frame leaves
// room for the larger circle, so nothing is cut off.
class PlayButton : public HoverButton {
public:
    PlayButton(AudioPlayerModel& model, int diameter)
        : HoverButton([&model] { model.toggle(); })
        , m_model(model)
        , m_diameter(diameter)
        , m_animation(new QVariantAnimation(this)) {
        // Example: a diameter of 34 gives ceil(36.04) + 1 = 38 pixels a side, and 30 gives 33.
        const int side = int(std::ceil(diameter * kHoverScale)) + 1;
        setFixedSize(side, side);
        setCursor(Qt::PointingHandCursor);
        m_animation->setDuration(120);
        m_animation->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_scale = value.toReal();
            update();
        });
    }

protected:
    void hoverChanged() override {
        // The animation restarts from the current scale. A hover that ends mid-animation turns
        // back from where it is, without a jump.
        m_animation->stop();
        m_animation->setStartValue(m_scale);
        m_animation->setEndValue(isHovering() ? kHoverScale : 1.0);
        m_animation->start();
        update();
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(isHovering() ? Theme::coral() : Theme::selected());
        // The radius follows the animated scale, so the icon square and the focus ring grow with
        // the circle.
        const qreal radius = m_diameter * m_scale / 2;
        const QPointF centre = QRectF(rect()).center();
        painter.drawEllipse(centre, radius, radius);
        const QRectF square(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
        Icons::paint(painter, square,
            m_model.playing() ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"),
            m_diameter * 0.37 * m_scale, isHovering() ? QColor(Qt::white) : Theme::ink());
        paintFocusRing(painter, square, radius);
    }

private:
    AudioPlayerModel& m_model;
    int m_diameter;
    qreal m_scale = 1;
    QVariantAnimation* m_animation;
};

// The time under the pointer, on a small rounded chip.
class HoverLabel : public QLabel {
public:
    explicit HoverLabel(QWidget* parent)
        : QLabel(parent) {
        setTextFormat(Qt::PlainText);
        // Mouse events pass through the chip. It overlaps the top of the bars, and without this it
        // would take the pointer and make the bars see a leave.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFont(Theme::text(11, Theme::Weight::semibold));
        setContentsMargins(7, 3, 7, 3);
        auto palette = this->palette();
        palette.setColor(QPalette::WindowText, Theme::ink());
        setPalette(palette);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::selected());
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
        // The painter ends before QLabel paints its text on the same widget, so only one painter
        // is active on it at a time.
        painter.end();
        QLabel::paintEvent(event);
    }
};

} // namespace

WaveformBars::WaveformBars(AudioPlayerModel& model, HoverState& hover, int height, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_hover(hover) {
    setFixedHeight(height);
    setMinimumWidth(120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    // The played part and the time under the pointer move with the player.
    connect(&model, &AudioPlayerModel::durationChanged, this, [this] {
        // Hover time is a fraction of the duration. When the length changes, the time and label
        // are recomputed at the same pointer x.
        if (m_hoverX)
            setHoverX(m_hoverX);
    });
}

WaveformBars::~WaveformBars() {
    // The label's parent is the window, not this widget, so it is deleted here. QPointer turns
    // this into a no-op if the window already destroyed it.
    delete m_label;
}

QString WaveformBars::hoverLabelText() const {
    return m_label && m_label->isVisible() ? m_label->text() : QString();
}

double WaveformBars::fractionAt(qreal x) const {
    // Example: at width 200, x 50 gives 0.25 and x −10 gives 0. Before the widget has a width, x
    // itself is clamped, so any x of 1 or more reads as the end.
    return std::clamp(width() < 1 ? x : x / width(), 0.0, 1.0);
}

void WaveformBars::paintEvent(QPaintEvent*) {
    // Drawn again only when it looks different: the page around it repaints far more often, and
    // each bar is a shape filled on the raster engine's worker threads.
    const auto hovered = m_hoverX ? std::optional(fractionAt(*m_hoverX)) : std::nullopt;
    // Size and pixel ratio are part of the look, so a resize or a move to a screen with another
    // scale draws the picture again.
    Look look{size(), devicePixelRatioF(), m_model.samples(), m_model.progress(), hovered};
    if (look != m_drawn) {
        m_picture = drawBars(look);
        m_drawn = std::move(look);
    }
    QPainter(this).drawImage(QPointF(0, 0), m_picture);
}

QImage WaveformBars::drawBars(const Look& look) const {
    // The image is made in device pixels and tagged with the ratio, so it is drawn at logical size
    // and stays sharp on dense screens.
    QImage picture(look.size * look.pixelRatio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(look.pixelRatio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Until samples arrive, AudioPlayerModel::bars placeholder bars are drawn at level 0.15.
    const int count = look.samples.isEmpty() ? AudioPlayerModel::bars : int(look.samples.size());
    const qreal slot = qreal(look.size.width()) / count;
    const qreal height = look.size.height();
    for (int i = 0; i < count; ++i) {
        const qreal level = look.samples.isEmpty() ? 0.15 : look.samples[i];
        const qreal barHeight = std::max(level * height, 4.0);
        // Each bar is 2.5 wide, centred in its slot, and at least 4 high. Example: width 360 with
        // 72 bars gives 5-wide slots, with bar i starting at 5i + 1.25.
        const QRectF bar(slot * i + (slot - 2.5) / 2, (height - barHeight) / 2, 2.5, barHeight);
        const qreal share = qreal(i) / count;
        // A bar is judged by where its slot starts. With progress 0.5 and 72 bars, bars 0 to 35
        // are coral. Played bars take precedence over the hover highlight.
        if (share < look.progress)
            painter.setBrush(Theme::coral());
        else if (look.hovered && share < *look.hovered)
            painter.setBrush(Theme::withOpacity(Theme::ink(), 0.85));
        else
            painter.setBrush(Theme::withOpacity(Theme::inkFaint(), 0.55));
        painter.drawRoundedRect(bar, 1.25, 1.25);
    }
    return picture;
}

void WaveformBars::mouseMoveEvent(QMouseEvent* event) {
    setHoverX(event->position().x());
}

void WaveformBars::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // Hiding also clears the hover. The window-level label and the highlighted counter do not
    // linger when the bars vanish without the pointer leaving them.
    setHoverX(std::nullopt);
}

void WaveformBars::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    setHoverX(std::nullopt);
}

void WaveformBars::mouseReleaseEvent(QMouseEvent* event) {
    // Only the left button seeks, and on release, not on press.
    if (event->button() != Qt::LeftButton)
        return;
    // Example: a release at a quarter of the width of a 120-second file seeks to 30 s.
    m_model.seek(fractionAt(event->position().x()) * m_model.duration(), m_model.playing());
}

void WaveformBars::setHoverX(std::optional<qreal> x) {
    m_hoverX = x;
    // The time is recomputed from x on every call; HoverState refreshes the counter only when it
    // differs.
    m_hover.setTime(x ? std::optional(fractionAt(*x) * m_model.duration()) : std::nullopt);
    placeLabel();
    update();
}

void WaveformBars::placeLabel() {
    if (!m_hoverX || !m_hover.time()) {
        // The label is hidden for reuse rather than deleted.
        if (m_label)
            m_label->hide();
        return;
    }
    auto* host = window();
    // If the bars now sit in another window, the old label is deleted. This nulls the QPointer, so
    // the next line makes a new label in the current window.
    if (m_label && m_label->parentWidget() != host) {
        delete m_label;
    }
    if (!m_label)
        m_label = new HoverLabel(host);
    m_label->setText(AppState::format(*m_hover.time()));
    m_label->adjustSize();
    // Centred on the pointer, its bottom edge 3 points below the top of the bars; kept inside
    // the window.
    const QPoint anchor = mapTo(host, QPoint(int(*m_hoverX), 0));
    const QSize size = m_label->size();
    const int left
        = std::clamp(anchor.x() - size.width() / 2, 0, std::max(host->width() - size.width(), 0));
    const int top = std::max(anchor.y() + 3 - size.height(), 0);
    m_label->move(left, top);
    m_label->show();
    // Raising it keeps it above window children added after it.
    m_label->raise();
}

PlayerRow::PlayerRow(AudioPlayerModel& model, bool compact, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_compact(compact)
    , m_hover(new HoverState(this))
    , m_button(new PlayButton(model, compact ? 30 : 34))
    , m_bars(new WaveformBars(model, *m_hover, compact ? 24 : 32))
    , m_counter(plainLabel({}, Theme::text(compact ? 13 : 17), Theme::inkSoft())) {
    m_counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // The button's frame holds its hover growth; the spacing is measured from the circle.
    const int growth = (m_button->width() - (compact ? 30 : 34)) / 2;
    const int gap = compact ? 14 : 18;
    row->setSpacing(0);
    row->addWidget(m_button);
    row->addSpacing(gap - growth);
    row->addWidget(m_bars, 1);
    row->addSpacing(gap);
    row->addWidget(m_counter);

    // These four model signals and the hover change all go through refresh, which resets the
    // counter and tooltip and repaints the button and bars.
    for (auto signal : {&AudioPlayerModel::playingChanged, &AudioPlayerModel::timeChanged,
             &AudioPlayerModel::durationChanged, &AudioPlayerModel::samplesChanged})
        connect(&m_model, signal, this, &PlayerRow::refresh);
    connect(m_hover, &HoverState::changed, this, &PlayerRow::refresh);
    // This first call gives the counter its text and minimum width before any signal fires.
    refresh();
}

QString PlayerRow::counterText() const {
    return m_counter->text();
}

void PlayerRow::refresh() {
    m_counter->setText(PlayerCounter::text(
        m_compact, m_model.time(), m_model.duration(), m_model.playing(), m_hover->time()));
    auto palette = m_counter->palette();
    // The counter darkens while it shows the hover time instead of the player's time.
    palette.setColor(QPalette::WindowText, m_hover->time() ? Theme::ink() : Theme::inkSoft());
    m_counter->setPalette(palette);
    // One width while the time runs: as wide as the widest text the counter can show.
    m_counter->setMinimumWidth(m_counter->fontMetrics().horizontalAdvance(
        PlayerCounter::widest(m_compact, m_model.duration())));
    // The tooltip names what a click will do: pause while playing, play otherwise.
    setPlainToolTip(m_button, m_model.playing() ? L("Pauza") : L("Odtwórz"));
    m_button->update();
    m_bars->update();
}

AudioPlayerView::AudioPlayerView(AudioPlayerModel& model, QWidget* parent)
    : QWidget(parent)
    , m_row(new PlayerRow(model, false)) {
    // The outer layout has no margins, so the card fills the view, and the full-size row sits
    // inside it with 20 points of padding.
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new Card(14, Theme::border());
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(m_row);
    outer->addWidget(card);
}
