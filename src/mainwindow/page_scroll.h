#pragma once

#include <functional>
#include <optional>

#include <QScrollArea>

#include "appstate/app_state.h"

class QMimeData;
class QVBoxLayout;

// The scrolling frame of a page: a column of content, top to bottom, with the page margins and
// at most 1168 pixels wide at the left of the page. With a drop target the whole page takes
// dropped material for that place and shows where it will go while something is dragged over.
class PageScroll : public QScrollArea {
    Q_OBJECT
public:
    // Takes the dropped data for the page's place; true when the drop is taken.
    using DropHandler = std::function<bool(const QMimeData& data, const Place& target)>;

    static constexpr int maxColumnWidth = 1168; // margins included
    static constexpr QMargins columnMargins{64, 44, 64, 90};

    explicit PageScroll(std::optional<Place> dropTarget = std::nullopt, DropHandler onDrop = {},
        QWidget* parent = nullptr);

    // Adds a widget below the content so far, as tall as it asks to be at the column's width.
    void addContent(QWidget* widget);
    // Adds empty space of that height below the content so far.
    void addSpace(int height);
    QWidget* column() const { return m_column; }

    // Something droppable is over the page now.
    bool isTargeted() const { return m_targeted; }
    // Whether the page takes what `data` offers.
    static bool offersDroppable(const QMimeData& data);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setTargeted(bool targeted);

    std::optional<Place> m_dropTarget;
    DropHandler m_onDrop;
    QWidget* m_column;
    QVBoxLayout* m_columnLayout;
    QWidget* m_overlay;
    bool m_targeted = false;
};
