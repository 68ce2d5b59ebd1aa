#include "look/drop_down.h"

#include <QAbstractItemView>
#include <QEvent>

#include "look/theme.h"

DropDown::DropDown(QWidget* parent)
    : QComboBox(parent) {
    setFont(Theme::text(13));
    // Ahead of the list's own filter, which closes it.
    view()->installEventFilter(this);
}

bool DropDown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view() && event->type() == QEvent::ShortcutOverride)
        event->accept();
    return QComboBox::eventFilter(watched, event);
}
