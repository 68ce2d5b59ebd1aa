/*
 * An event filter, owned by the list, on the field, the list and each button under the list. Key
 * presses with no modifier but the keypad's become moves along reachableRows(), which is asked
 * again for each key, so rows made anew, hidden or disabled count as they stand then.
 */
#include "look/row_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QChildEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include "look/scroll_into_view.h"

namespace {

// The keyboard moves there as Tab (down) or Backtab (up) would, so the row shows its ring.
void enter(QWidget& widget, bool down) {
    // The focus reason is what shows the focus ring; the row is then scrolled into view.
    widget.setFocus(down ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    scrollIntoView(&widget);
}

} // namespace

RowKeys::RowKeys(QLineEdit& field, QWidget& list, std::function<QList<QAbstractButton*>()> rows)
    : QObject(&list)
    , m_field(field)
    , m_list(list)
    , m_rows(std::move(rows)) {
    field.installEventFilter(this);
    list.installEventFilter(this);
    watchButtonsIn(list);
}

void RowKeys::watchButtonsIn(QObject& object) {
    // Before a row's own keys: a button moves the focus on with the arrows.
    if (auto* button = qobject_cast<QAbstractButton*>(&object))
        button->installEventFilter(this);
    // findChildren searches recursively, so buttons nested inside a row are filtered as well.
    for (auto* button : object.findChildren<QAbstractButton*>())
        button->installEventFilter(this);
}

QList<QAbstractButton*> RowKeys::reachableRows() const {
    QList<QAbstractButton*> reachable;
    for (auto* row : m_rows()) {
        if (row->isVisible() && row->isEnabled())
            reachable.append(row);
    }
    return reachable;
}

bool RowKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_list && event->type() == QEvent::ChildAdded) {
        // Rows added to the list after construction are watched as they arrive.
        watchButtonsIn(*static_cast<QChildEvent*>(event)->child());
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Any other modifier, such as Shift with Down, leaves the key to its widget.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    const auto rows = reachableRows();
    if (watched == &m_field) {
        if (key->key() != Qt::Key_Down || rows.isEmpty())
            return false;
        enter(*rows.first(), true);
        return true;
    }
    const auto at = rows.indexOf(qobject_cast<QAbstractButton*>(watched));
    // A watched button that is not itself a reachable row, such as a button inside a row, keeps
    // its own keys.
    if (at < 0)
        return false;
    switch (key->key()) {
    case Qt::Key_Down:
        // Down on the last row is still taken, so the focus stays there.
        if (at + 1 < rows.size())
            enter(*rows[at + 1], true);
        return true;
    case Qt::Key_Up:
        if (at > 0)
            enter(*rows[at - 1], false);
        else
            enter(m_field, false);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        rows[at]->click();
        return true;
    default:
        return false;
    }
}
