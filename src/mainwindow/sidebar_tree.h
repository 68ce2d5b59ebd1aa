#pragma once

#include <QSet>
#include <QTreeView>

#include "mainwindow/sidebar_delegate.h"

class QVariantAnimation;
class SidebarModel;

// The scrolling list of the sidebar over its model. It tracks the pointer by row and button,
// opens and closes topic and group rows by their keys ("p:<id>", "g:<id>", kept across model
// updates, even for rows that come and go), drags item rows and takes drops onto tree rows.
// The keyboard walks it as any tree: Tab comes in at the row of the page shown, Up and Down go
// from row to row (over the caption that has no button), Home and End to the ends, Right and
// Left open and close a row or go to its first row and back to its owner, Return presses the
// row (on the caption over the topics, its "+") as a click does, and the menu key opens the
// row's menu. The row the keyboard is on wears the focus ring while the keys, not the pointer,
// lead. What a click means is left to the sidebar.
class SidebarTree : public QTreeView {
    Q_OBJECT
public:
    explicit SidebarTree(SidebarModel& model, QWidget* parent = nullptr);

    const QSet<QString>& expandedKeys() const { return m_expanded; }
    // Opens the rows of these keys (now or when they appear); never closes one.
    void expandKeys(const QStringList& keys);
    // Closes an open row, opens a closed one.
    void toggle(const QString& key);
    SidebarDelegate& delegate() const { return *m_delegate; }

signals:
    // A click on a part of a row other than the chevron, or Return on the row.
    void rowClicked(const QModelIndex& index, SidebarDelegate::Part part);
    void menuRequested(const QModelIndex& index, const QPoint& globalPos);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyboardSearch(const QString& search) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The next row the keyboard stops at, below or above `from`; invalid past the ends.
    QModelIndex nextStop(const QModelIndex& from, bool down) const;
    // `index` when the keyboard stops there, else the next stop below it (above at the end).
    QModelIndex nearestStop(const QModelIndex& index) const;
    // Where the keys start: the row they are on, else the page shown, else the first row.
    QModelIndex keyRow() const;
    QModelIndex shownPageRow() const;
    // Right opens a closed row or goes to its first row; Left closes an open row or goes to
    // the row above it in the tree.
    QModelIndex openOrEnter(const QModelIndex& index);
    QModelIndex closeOrLeave(const QModelIndex& index);
    // Shows the focus ring on the current row while the keyboard leads in the focused list.
    void followFocus();
    void setHover(const QPoint& pos);
    // The hover as the pointer stands now: while a menu or a sheet had the pointer, the rows
    // saw no move and no leave.
    void followPointer();
    void clearHover();
    void setDropTarget(const QModelIndex& index);
    // Opens the inserted rows whose keys are kept open; the rows below an open row follow as it
    // opens (followExpanded).
    void applyExpansion(const QModelIndex& parent, int first, int last);
    void followExpanded(const QModelIndex& index);
    // Turns the spinner while a visible item is being processed.
    void updateSpinnerLater();
    void updateSpinner();
    bool showsBusyItem(const QModelIndex& parent) const;

    SidebarModel& m_model;
    SidebarDelegate* m_delegate;
    QSet<QString> m_expanded;
    QPersistentModelIndex m_pressed;
    QPoint m_pressPos;
    SidebarDelegate::Part m_pressedPart = SidebarDelegate::Part::none;
    QVariantAnimation* m_spin;
    bool m_spinnerQueued = false;
    // The keys led last: the focus came with Tab or the keys moved; a click ends it.
    bool m_keysLead = false;
};
