#pragma once

#include <functional>

#include <QList>
#include <QPointer>
#include <QWidget>

class QScrollArea;

// A column of rows for a list that grows with the library, inside a page that scrolls. A row is
// a widget only while it lies within half a screen of the visible part of the page, so what the
// list costs does not grow with the rows out of sight; scrolling or tabbing to a row makes it.
// Until the list shows (in its page, if any) and is laid out, rows wait. The column is as
// tall as all its rows: a row not made yet counts with the height it had when last made, else
// with the average of the rows measured so far.
//
// Rows are known by a key, a hash of what the row shows: a row whose key stays keeps its widget
// (and what the user did in it); a row that leaves is deleted later, since the click that made
// it leave may run inside it.
class LazyRows : public QWidget {
    Q_OBJECT
public:
    // Makes the widget of the row at `index` of the current keys.
    using RowFactory = std::function<QWidget*(int index)>;

    explicit LazyRows(RowFactory makeRow, QWidget* parent = nullptr);

    using Key = size_t;

    // The rows in order. A key that repeats stands for a new row each time.
    void setKeys(const QList<Key>& keys);
    // A row for which this holds keeps its widget out of reach too (it holds unsaved choices).
    void setKeepRow(std::function<bool(QWidget* row)> keepRow);

    int count() const { return int(m_rows.size()); }
    // The widget of the row at `index`, or null while it is not made.
    QWidget* rowAt(int index) const;
    // The widgets made, in the order of their rows.
    QList<QWidget*> madeRows() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Row {
        Key key = 0;
        QWidget* widget = nullptr;
        int height = -1; // as last measured; -1 before the row was ever made
    };

    // Makes the rows in reach, drops those out of it and puts every made row in its place.
    void place();
    void placeLater();
    // Follows the page that scrolls this column: its scrolling and the moves of the column.
    void watchPage();
    // The band of this column's coordinates whose rows are made.
    std::pair<int, int> reach() const;
    int estimatedHeight() const;
    int measure(QWidget* row) const;
    void drop(Row& row);
    // Tab moves through the made rows in their order, right after what comes before the list.
    // Qt puts a new widget at the end of the window's Tab order, so this runs again whenever
    // rows are made or reordered, or a made row lays out new controls.
    void chainFocus();
    // The made rows' widgets that Tab stops at, in the rows' order.
    QWidgetList tabStops() const;

    RowFactory m_makeRow;
    std::function<bool(QWidget*)> m_keepRow;
    QList<Row> m_rows;
    QList<Key> m_keys;
    int m_total = 0;
    bool m_placeQueued = false;
    bool m_chainQueued = false;
    bool m_placing = false;
    QPointer<QScrollArea> m_page;
    QList<QPointer<QWidget>> m_watched;
};
