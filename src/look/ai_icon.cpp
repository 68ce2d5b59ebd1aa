/*
 * Draws the AI symbol as plain sparkles when on, or as a struck-through mask when off. The mask is
 * built once per size in black and tinted to the wanted colour at paint time. The constructor and
 * setOn both go through updateLook, which refreshes the accessible name, the size hint and the
 * repaint. paintEvent picks a colour and hands everything to the static paint, which other
 * painters can also call without a widget.
 */
#include "look/ai_icon.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <QPainter>

#include "library/localization.h"
#include "look/icons.h"

namespace {

const QString kSparkles = QStringLiteral("sparkles");
// The off image is drawn at twice its size so it stays sharp on high-density screens.
constexpr qreal kOffImageRatio = 2;

} // namespace

AIIcon::AIIcon(bool on, qreal size, std::optional<QColor> onColor, std::optional<QColor> offColor,
    QWidget* parent)
    : QWidget(parent)
    , m_on(on)
    , m_size(size)
    , m_onColor(onColor)
    , m_offColor(offColor) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Clicks pass through to whatever lies beneath, such as a surrounding button.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    updateLook();
}

void AIIcon::setOn(bool on) {
    // An unchanged state skips a needless relayout and repaint.
    if (m_on == on)
        return;
    m_on = on;
    updateLook();
}

void AIIcon::updateLook() {
    setAccessibleName(m_on ? L("Analiza AI włączona") : L("AI wyłączone — tylko lokalnie"));
    // The off canvas is larger than the on square, so the size hint changes with the state and the
    // layout has to ask again.
    updateGeometry();
    update();
}

// Both widths grow with size but keep a floor so small icons stay readable: at size 16 the cut is
// 4.48, at size 8 it is 2.6.
qreal AIIcon::cutWidth(qreal size) {
    return std::max(size * 0.28, 2.6);
}

qreal AIIcon::slashWidth(qreal size) {
    return std::max(size * 0.11, 1.1);
}

// At size 14.3 the side is ceil(16.3) = 17.
int AIIcon::offSide(qreal size) {
    // The symbol fills a `size` square; the canvas leaves a pixel around it.
    return int(std::ceil(size + 2));
}

QImage AIIcon::offImage(qreal size) {
    // Keyed by the exact size, one entry per distinct size ever asked for.
    static std::map<qreal, QImage> cache;
    if (const auto found = cache.find(size); found != cache.end())
        return found->second;

    const int side = offSide(size);
    // There are twice as many device pixels, and the pixel ratio of 2 keeps the image side logical
    // pixels wide.
    QImage image(int(side * kOffImageRatio), int(side * kOffImageRatio),
        QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(kOffImageRatio);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const auto symbol = Icons::image(kSparkles, size, Qt::black, kOffImageRatio);
        painter.setOpacity(0.65);
        painter.drawImage(QPointF((side - size) * 0.5, (side - size) * 0.5), symbol);
        painter.setOpacity(1);

        const QLineF slash(1.5, 1.5, side - 1.5, side - 1.5);
        // The wide band is cleared first and the thinner slash is drawn inside it, leaving a
        // transparent gap on each side. The reverse order would erase the slash.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setPen(QPen(Qt::black, cutWidth(size), Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(slash);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setPen(QPen(Qt::black, slashWidth(size), Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(slash);
    }
    cache.emplace(size, image);
    return image;
}

void AIIcon::paint(
    QPainter& painter, const QRectF& rect, bool on, qreal size, const QColor& color) {
    if (on) {
        Icons::paint(painter, rect, kSparkles, size, color);
        return;
    }
    // The mask takes the colour like a symbol would.
    auto tinted = offImage(size);
    {
        // SourceIn keeps the mask's alpha and swaps its colour, so the faded symbol and the opaque
        // slash keep their strengths. Painting here leaves the cached black mask untouched.
        QPainter tint(&tinted);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(QRectF(0, 0, tinted.width(), tinted.height()), color);
    }
    const qreal side = offSide(size);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(
        QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side), tinted);
    painter.restore();
}

QSize AIIcon::sizeHint() const {
    const int side = m_on ? int(std::ceil(m_size)) : offSide(m_size);
    return {side, side};
}

void AIIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const auto own = m_on ? m_onColor : m_offColor;
    // With no colour of its own for the current state, the icon follows the palette's text colour.
    const QColor color = own.value_or(palette().color(QPalette::WindowText));
    paint(painter, rect(), m_on, m_size, color);
}
