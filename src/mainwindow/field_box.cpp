/*
 * FieldBox paints a rounded box whose outline follows the keyboard focus of the fields it watches,
 * learning of it through an event filter. SymbolButton is a HoverButton that paints one icon at a
 * fixed size, faded by the button's label opacity, with a round focus ring.
 */
#include "mainwindow/field_box.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>

#include "look/icons.h"
#include "look/theme.h"

FieldBox::FieldBox(const QColor& focusColor, QWidget* parent)
    : QWidget(parent)
    , m_focusColor(focusColor) {
}

void FieldBox::watch(QLineEdit* field) {
    // Several fields can be watched; m_focused then reflects the last focus change among them.
    field->installEventFilter(this);
}

QLineEdit* FieldBox::plainField(const QString& placeholder) {
    auto* field = new QLineEdit;
    field->setPlaceholderText(placeholder);
    field->setFrame(false);
    field->setFont(Theme::text(14));
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    auto palette = field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Theme::ink());
    palette.setColor(QPalette::PlaceholderText, Theme::inkFaint());
    field->setPalette(palette);
    return field;
}

bool FieldBox::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        // Only focus-in and focus-out are looked at. Every event is still passed on, never
        // consumed.
        m_focused = event->type() == QEvent::FocusIn;
        update();
    }
    return QWidget::eventFilter(watched, event);
}

void FieldBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto outline = m_focused ? Theme::withOpacity(m_focusColor, 0.5) : Theme::line();
    painter.setPen(QPen(outline, 1));
    painter.setBrush(Theme::box());
    // The half-pixel inset puts the 1-pixel outline on pixel centres, so the antialiased line
    // isn't cut at the widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

SymbolButton::SymbolButton(const QString& symbol, qreal size, const QColor& color,
    std::function<void()> action, QWidget* parent)
    : HoverButton(std::move(action), parent)
    , m_symbol(symbol)
    , m_size(size)
    , m_color(color) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SymbolButton::sizeHint() const {
    // Example: a 14-point symbol asks for 16 by 16.
    const int side = int(m_size) + 2;
    return {side, side};
}

void SymbolButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(labelOpacity());
    Icons::paint(painter, QRectF(rect()), m_symbol, m_size, m_color);
    // Opacity is reset before the ring so that only the icon is faded.
    painter.setOpacity(1);
    // The ring's radius is half the symbol size, for example 10 for a 20-point symbol.
    paintFocusRing(painter, QRectF(rect()), m_size / 2);
}
