/*
 * Paints one named symbol through Icons, at a given size and colour, in a fixed-size widget that
 * lets mouse events pass through to what lies beneath it.
 */
#include "look/symbol_view.h"

#include <cmath>

#include <QPainter>

#include "look/icons.h"

SymbolView::SymbolView(const QString& symbol, qreal size, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_size(size)
    , m_color(color) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolView::setColor(const QColor& color) {
    m_color = color;
    update();
}

QSize SymbolView::sizeHint() const {
    // The size is rounded up to whole pixels; for example, 13.5 gives a 14-pixel square.
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Icons::paint(painter, rect(), m_symbol, m_size, m_color);
}
