#pragma once

#include <QWidget>

#include "library/session_item.h"

class QLabel;
class ScreenCard;
class HoverIconButton;

// The item's screenshots, one at a time: a card that looks like a small window with the
// picture, a caption row with the number and the caption, and arrows to step through them.
// A click on the picture asks for it enlarged.
class ScreenColumn : public QWidget {
    Q_OBJECT
public:
    ScreenColumn(const SessionItem& item, int index, QWidget* parent = nullptr);

    // The index shown (already pulled back to the last screenshot).
    int index() const { return m_index; }
    void setIndex(int index);
    void showPrevious();
    void showNext();

    // The caption row as shown: "01", the caption.
    QString numberText() const;
    QString captionText() const;
    bool hasArrows() const;

    // As wide as the page lets it be on its own: 620 points.
    QSize sizeHint() const override;

signals:
    // The page keeps the index, so stepping survives a rebuilt column.
    void indexChanged(int index);
    void zoomRequested(const QString& path);

private:
    void refresh();

    SessionItem m_item;
    int m_index = 0;
    ScreenCard* m_card;
    QLabel* m_number;
    QLabel* m_caption;
    HoverIconButton* m_previous;
    HoverIconButton* m_next;
};
