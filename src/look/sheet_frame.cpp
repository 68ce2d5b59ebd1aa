#include "look/sheet_frame.h"

#include <QPainter>
#include <QWidget>

#include "look/theme.h"

namespace SheetFrame {

void prepare(QWidget& sheet) {
    // The background is painted with the border, not filled before it.
    sheet.setAutoFillBackground(false);
    auto palette = sheet.palette();
    palette.setColor(QPalette::Window, Theme::card());
    sheet.setPalette(palette);
}

void paint(QWidget& sheet) {
    QPainter painter(&sheet);
    painter.fillRect(sheet.rect(), Theme::card());
    painter.setPen(Theme::border());
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(sheet.rect().adjusted(0, 0, -1, -1));
}

} // namespace SheetFrame
