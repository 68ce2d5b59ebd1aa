#pragma once

#include <QListView>

#include "library/session_item.h"

class AppState;
class ItemRowDelegate;
class QTimer;

// A list of items (rows of an ItemListModel, or of a proxy narrowing it) that is as tall as its
// rows: the page around it scrolls. A click or Return opens the item; a row can be dragged onto
// another place; a right click asks for the item's menu. Rows are painted, never one widget
// each, so long lists stay fast; hover and the keyboard's current row survive every refresh.
// While the library's first load runs, one row says so.
class ItemListView : public QListView {
    Q_OBJECT
public:
    ItemListView(
        AppState& state, QAbstractItemModel* model, bool showPath, QWidget* parent = nullptr);

    ItemRowDelegate* rowDelegate() const { return m_delegate; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The item's context menu is wanted at `globalPos`.
    void itemMenuRequested(const SessionItem& item, const QPoint& globalPos);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void open(const QModelIndex& index);
    // Turns the spinners of visible rows whose work is in progress; idle when there are none.
    void turnSpinners();
    void followLoading();

    AppState& m_state;
    ItemRowDelegate* m_delegate;
    QTimer* m_spinnerTimer;
    QWidget* m_loadingRow;
};
