/*
 * Sets up a tool button whose menu opens on press, holding a symbol tinted inkSoft at the text
 * size beside the title. A style sheet strips border and background and hides the menu arrow. The
 * menu starts empty and belongs to the button. In the dashed form, `paintEvent` draws a dashed
 * rounded outline over the standard painting.
 */
#include "look/menu_button.h"

#include <QMenu>
#include <QPainter>

#include "look/icons.h"
#include "look/theme.h"

MenuButton::MenuButton(
    const QString& title, const QString& symbol, int textSize, bool dashed, QWidget* parent)
    : QToolButton(parent)
    , m_dashed(dashed) {
    setText(title);
    setIcon(Icons::icon(symbol, Theme::inkSoft()));
    setIconSize(QSize(textSize, textSize));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setFont(Theme::text(textSize));
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    // An indicator with no image and no width hides the arrow and leaves no space for it.
    setStyleSheet(QStringLiteral("QToolButton { padding: 5px 10px; border: none; color: %1; "
                                 "background: transparent; }"
                                 "QToolButton::menu-indicator { image: none; width: 0; }")
                      .arg(Theme::inkSoft().name()));
    setMenu(new QMenu(this));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void MenuButton::paintEvent(QPaintEvent* event) {
    QToolButton::paintEvent(event);
    if (!m_dashed)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(Theme::border(), 1);
    pen.setDashPattern({4, 4});
    painter.setPen(pen);
    // The half-pixel inset puts the one-pixel line on pixel centres; half the height as radius
    // makes round ends (a 30-pixel button gives 14.5).
    const auto box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
}
