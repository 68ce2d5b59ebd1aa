/*
 * A fixed square widget runs a looping animation from 0 to 360 degrees while it is shown and
 * repaints on each new value. The static paint draws a faint full circle as a track and a
 * 100-degree arc at the given angle, so painted rows can draw the same spinner without a widget.
 */
#include "look/spinner.h"

#include <QPainter>
#include <QVariantAnimation>

Spinner::Spinner(const QColor& color, int size, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
    , m_size(size)
    , m_animation(new QVariantAnimation(this)) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(360.0);
    m_animation->setDuration(periodMs);
    // A loop count of -1 repeats until stop, with one full turn every periodMs.
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toReal();
        update();
    });
}

void Spinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_animation->start();
}

void Spinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_animation->stop();
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, rect(), m_color, m_angle);
}

void Spinner::paint(QPainter& painter, const QRectF& square, const QColor& color, qreal angle) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // The stroke is one eighth of the shorter side, at least 1.5; for example, 16 pixels gives 2.
    const qreal pen = std::max(1.5, std::min(square.width(), square.height()) / 8.0);
    // The circle is inset by the stroke width so the stroke stays inside the square.
    const QRectF circle = square.adjusted(pen, pen, -pen, -pen);
    QColor track = color;
    track.setAlphaF(0.2f);
    painter.setPen(QPen(track, pen));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);
    painter.setPen(QPen(color, pen, Qt::SolidLine, Qt::RoundCap));
    // Qt angles run counter-clockwise in sixteenths of a degree.
    painter.drawArc(circle, int(-angle * 16), 100 * 16);
    painter.restore();
}
