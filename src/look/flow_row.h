#pragma once

#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>

// A layout that places its items left to right at their ideal sizes and wraps onto further
// lines when the width runs out. The same spacing separates neighbours and lines; a line is as
// tall as its tallest item, and items sit at its top (or in its middle). Items are never
// shrunk, except one wider than a whole line: it is narrowed to the line as far as its minimum
// allows, so a text in it that gives way ends in "…" instead of running past the edge.
class FlowRow : public QLayout {
    Q_OBJECT
public:
    // The width the size hint breaks its lines at.
    static constexpr int openWidth = 800;

    explicit FlowRow(int spacing, QWidget* parent = nullptr);
    ~FlowRow() override;

    // The height items of these sizes need at `width`.
    static int measure(const QList<QSize>& sizes, int width, int spacing);
    // Where items of these sizes go inside `bounds`: at the top of their line, or in its middle
    // with Qt::AlignVCenter.
    static QList<QRect> place(const QList<QSize>& sizes, const QRect& bounds, int spacing,
        Qt::Alignment onLine = Qt::AlignTop);

    // Items of different heights sit in the middle of their line.
    void centreOnLines() { m_onLine = Qt::AlignVCenter; }
    // Puts `widget` before the item at `index`.
    void insertWidget(int index, QWidget* widget);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<QSize> itemSizes() const;

    int m_spacing;
    Qt::Alignment m_onLine = Qt::AlignTop;
    QList<QLayoutItem*> m_items;
};
