/*
 * Draws the sidebar's record button: a coral circle with a microphone, or a breathing circle with
 * a stop square while recording, plus a caption and a trailing shortcut or running time. It reads
 * the recording state from `AppState` each time it paints. `followRecording` starts or stops the
 * looped breathing animation when recording begins or ends. Level ticks repaint it so the time
 * moves. `shownTexts` decides how much text fits the current width.
 */
#include "mainwindow/sidebar_record_button.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QPainter>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

#include "appstate/app_state.h"
#include "library/localization.h"
#include "look/icons.h"
#include "look/plain_text.h"
#include "look/theme.h"

namespace {

constexpr int kCircle = 26;
// The text starts after a 10-pixel margin, the 26-pixel circle and a 10-pixel gap, at x 46.
constexpr int kTextLeft = 10 + kCircle + 10;
constexpr int kTextRight = 10;
constexpr int kTrailingGap = 4;
constexpr int kTrailingSize = 12;
constexpr int kSmallTrailingSize = 10;

QFont captionFont() {
    return Theme::text(16, Theme::Weight::medium);
}

} // namespace

SidebarRecordButton::SidebarRecordButton(AppState& state, QWidget* parent)
    : HoverButton([&state] { state.toggleNote(false); }, parent)
    , m_state(state)
    , m_wasRecording(state.recording.isRecording)
    , m_breathing(new QSequentialAnimationGroup(this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setPlainToolTip(this,
        L(QStringLiteral("Ctrl+Alt+N — działa w każdej aplikacji. Temat zasugeruję po nagraniu.")));
    // Two 900-millisecond halves, from 0 to 1 and back, looped forever, make `m_pulse` rise and
    // fall in a 1.8-second breath.
    for (const auto& [from, to] : {std::pair{0.0, 1.0}, std::pair{1.0, 0.0}}) {
        auto* half = new QVariantAnimation(m_breathing);
        half->setStartValue(from);
        half->setEndValue(to);
        half->setDuration(900);
        half->setEasingCurve(QEasingCurve::InOutQuad);
        connect(half, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_pulse = value.toReal();
            update();
        });
        m_breathing->addAnimation(half);
    }
    m_breathing->setLoopCount(-1);
    connect(&m_state, &AppState::recordingChanged, this, &SidebarRecordButton::followRecording);
    // The running time moves with the level meter's ticks.
    connect(&m_state, &AppState::levelChanged, this, qOverload<>(&QWidget::update));
}

QString SidebarRecordButton::caption() const {
    return m_state.recording.isRecording ? L(QStringLiteral("Zakończ nagrywanie"))
                                         : L(QStringLiteral("Nagraj notatkę"));
}

QString SidebarRecordButton::trailingText() const {
    return m_state.recording.isRecording ? AppState::format(m_state.recording.elapsed)
                                         : QStringLiteral("Ctrl+Alt+N");
}

// The room is the width minus 46 and 10, so a 200-pixel button leaves 144 pixels for both texts.
SidebarRecordButton::Texts SidebarRecordButton::shownTexts() const {
    const qreal room = width() - kTextLeft - kTextRight;
    const auto trailing = trailingText();
    const auto trailingWidth = [&trailing](int size) {
        return QFontMetricsF(Theme::text(size)).horizontalAdvance(trailing) + kTrailingGap;
    };
    const QFontMetricsF captionMetrics(captionFont());
    const auto fullCaption = caption();
    if (m_state.recording.isRecording) {
        // The running time always shows; the caption gives way to its first word, whole.
        const auto left = std::max(room - trailingWidth(kTrailingSize), 0.0);
        const auto shortCaption = L(QStringLiteral("Zakończ"));
        const auto fitting
            = captionMetrics.horizontalAdvance(fullCaption) <= left ? fullCaption : shortCaption;
        return {captionMetrics.elidedText(fitting, Qt::ElideRight, left), trailing, kTrailingSize};
    }
    const qreal captionWidth = captionMetrics.horizontalAdvance(fullCaption);
    // When idle, the shortcut is tried at 12 points and then at 10. If neither fits beside the
    // full caption, the shortcut is dropped and the caption alone is elided to the room.
    for (const int size : {kTrailingSize, kSmallTrailingSize}) {
        if (captionWidth + trailingWidth(size) <= room)
            return {fullCaption, trailing, size};
    }
    return {captionMetrics.elidedText(fullCaption, Qt::ElideRight, std::max(room, 0.0)), {},
        kTrailingSize};
}

QSize SidebarRecordButton::sizeHint() const {
    return {200, kCircle + 16};
}

void SidebarRecordButton::followRecording() {
    const bool recording = m_state.recording.isRecording;
    // Only a change of recording state acts here. Resetting the pulse to 0 returns the circle to
    // its base size when breathing stops.
    if (recording == m_wasRecording)
        return;
    m_wasRecording = recording;
    m_breathing->stop();
    m_pulse = 0;
    if (recording)
        m_breathing->start();
    update();
}

void SidebarRecordButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool recording = m_state.recording.isRecording;
    const QRectF bounds(rect());
    painter.setPen(Qt::NoPen);
    if (isHovering()) {
        painter.setBrush(Theme::hover());
        painter.drawRoundedRect(bounds, 8, 8);
    }

    painter.setOpacity(labelOpacity());
    auto fill = recording ? Theme::coralDeep() : Theme::coral();
    // On hover the fill is brightened by 0.06 of HSV value, capped at 1.
    if (isHovering())
        fill = QColor::fromHsvF(
            fill.hsvHueF(), fill.hsvSaturationF(), std::min(1.0f, fill.valueF() + 0.06f));
    const QPointF center(10 + kCircle / 2.0, bounds.center().y());
    // The 13-pixel radius grows by up to a tenth, to 14.3, at the peak of each breath.
    const qreal radius = kCircle / 2.0 * (recording ? 1 + 0.1 * m_pulse : 1.0);
    painter.setBrush(fill);
    painter.drawEllipse(center, radius, radius);
    if (recording) {
        painter.setBrush(Qt::white);
        // A white 9-pixel rounded square shows while recording, and the microphone icon otherwise.
        painter.drawRoundedRect(QRectF(center - QPointF(4.5, 4.5), QSizeF(9, 9)), 2, 2);
    } else {
        Icons::paint(painter, QRectF(center - QPointF(6, 6), QSizeF(12, 12)),
            QStringLiteral("mic.fill"), 12, Qt::white);
    }

    const QRectF textArea(kTextLeft, 0, bounds.width() - kTextLeft - kTextRight, bounds.height());
    const auto texts = shownTexts();
    // The trailing text is right-aligned and the caption left-aligned in the same area.
    // `shownTexts` sizes them so they do not overlap.
    painter.setFont(Theme::text(texts.trailingSize));
    painter.setPen(recording ? Theme::coral() : Theme::inkFaint());
    painter.drawText(textArea, Qt::AlignRight | Qt::AlignVCenter, texts.trailing);

    painter.setFont(captionFont());
    painter.setPen(recording ? Theme::coral() : Theme::ink());
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, texts.caption);
    // The focus ring is drawn last, so it lies on top of the hover fill and the circle.
    paintFocusRing(painter, bounds, 8);
}
