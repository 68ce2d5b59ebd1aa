/*
 * Builds the grouped form card. The group stacks the rows from addRow in a vertical layout and
 * paints the card and its dividers itself. labelledRow and controlRow build margin-free row
 * contents, which addRow then pads.
 */
#include "look/form_group.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "look/plain_text.h"
#include "look/theme.h"

FormGroup::FormGroup(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

QWidget* FormGroup::addRow(QWidget* content) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    // The 12-pixel side padding matches the 12-pixel inset of the dividers in paintEvent.
    layout->setContentsMargins(12, 9, 12, 9);
    layout->addWidget(content);
    if (content->sizePolicy().horizontalPolicy() == QSizePolicy::Fixed)
        layout->addStretch();
    m_layout->addWidget(row);
    return row;
}

QWidget* FormGroup::labelledRow(const QString& title, QLabel* value) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plainLabel(title, Theme::text(14), Theme::ink()));
    layout->addStretch();
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(value);
    return row;
}

QWidget* FormGroup::controlRow(const QString& title, QWidget* control) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(plainLabel(title, Theme::text(14), Theme::ink()));
    // Stretch factor 1 gives the control all the width the title leaves.
    layout->addWidget(control, 1);
    return row;
}

void FormGroup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::border(), 1));
    painter.setBrush(Theme::card());
    // Inset by half a pixel so the one-pixel border lies crisply inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    // A divider above every visible row but the first.
    bool first = true;
    for (int i = 0; i < m_layout->count(); ++i) {
        const auto* row = m_layout->itemAt(i)->widget();
        // Hidden rows are skipped, so a hidden first row leaves no stray divider above the next
        // one.
        if (!row || !row->isVisible())
            continue;
        if (!first)
            painter.fillRect(QRectF(12, row->y(), width() - 24, 1), Theme::line());
        first = false;
    }
}
