#pragma once

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

// Paints the rows of the sidebar's model to the look of the theme: fixed rows with their icon,
// badge and trailing text, the caption with its "+" button, and tree rows with their chevron or
// status dot, title, badges and, under the pointer, their "+" and "more" buttons. The row the
// keyboard is on wears the focus ring.
class SidebarDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The parts of a row that take clicks of their own.
    enum class Part { none, row, chevron, plus, more };

    explicit SidebarDelegate(QObject* parent = nullptr);

    // What lies under `pos` in the row drawn in `rect`.
    static Part partAt(const QRect& rect, const QModelIndex& index, const QPoint& pos);
    // The square of the row's "more" button (tree rows), for placing its menu.
    static QRect moreButton(const QRect& rect, const QModelIndex& index);
    // What Return presses on the row: the row itself, the "+" of the caption over the topics;
    // none for the other caption, which the keyboard passes over.
    static Part keyPart(const QModelIndex& index);

    void setHover(const QPersistentModelIndex& index, Part part);
    void setDropTarget(const QPersistentModelIndex& index);
    // The row that shows the focus ring; none while the keyboard is elsewhere.
    void setFocusRow(const QPersistentModelIndex& index);
    void setSpinAngle(qreal degrees);
    const QPersistentModelIndex& hoverIndex() const { return m_hover; }
    Part hoverPart() const { return m_hoverPart; }
    const QPersistentModelIndex& dropTarget() const { return m_dropTarget; }
    const QPersistentModelIndex& focusRow() const { return m_focusRow; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

private:
    void paintPlace(QPainter& painter, const QRect& rect, const QModelIndex& index) const;
    void paintCaption(QPainter& painter, const QRect& rect, const QModelIndex& index) const;
    void paintTreeRow(
        QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // The tooltip of the part of the row under `pos`; empty where there is none.
    QString helpAt(const QRect& rect, const QModelIndex& index, const QPoint& pos) const;

    QPersistentModelIndex m_hover;
    Part m_hoverPart = Part::none;
    QPersistentModelIndex m_dropTarget;
    QPersistentModelIndex m_focusRow;
    qreal m_spinAngle = 0;
};
