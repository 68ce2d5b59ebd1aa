/*
 * Walks up the widget's ancestors to the nearest QAbstractScrollArea and passes its vertical bar's
 * value to the callback. Until one is found, the filter on the widget retries on each show or
 * parent change; once attached, the filter is removed, so at most one connection is ever made.
 */
#include "itempage/scroll_offset_observer.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>
#include <QWidget>

ScrollOffsetObserver::ScrollOffsetObserver(QWidget* placedIn, Callback onChange)
    : QObject(placedIn)
    , m_placedIn(placedIn)
    , m_onChange(std::move(onChange)) {
    m_placedIn->installEventFilter(this);
    attach();
}

bool ScrollOffsetObserver::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_placedIn && !m_attached
        && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show))
        attach();
    return QObject::eventFilter(watched, event);
}

void ScrollOffsetObserver::attach() {
    if (m_attached)
        return;
    QAbstractScrollArea* area = nullptr;
    for (auto* widget = m_placedIn->parentWidget(); widget && !area;
         widget = widget->parentWidget())
        area = qobject_cast<QAbstractScrollArea*>(widget);
    if (!area)
        return;
    m_attached = true;
    m_placedIn->removeEventFilter(this);
    auto* bar = area->verticalScrollBar();
    // Reads m_onChange at each change, so a callback set later through setOnChange receives the
    // following values.
    connect(bar, &QScrollBar::valueChanged, this, [this](int value) {
        if (m_onChange)
            m_onChange(value);
    });
    if (m_onChange)
        m_onChange(bar->value());
}
