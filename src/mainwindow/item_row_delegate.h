#pragma once

#include <functional>

#include <QRectF>
#include <QStyledItemDelegate>

#include "library/session_item.h"

class AppState;

// Paints the rows of an item list: kind symbol, title, the user's note, a badge of open change
// requests, optionally the item's place, its processing status and its date, on a rounded
// fill under the pointer. Rows are all of one height.
class ItemRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // What one row shows.
    struct Texts {
        QString icon;
        QString title;
        QString note; // empty: none
        QString badge; // "3 zmiany"; empty: none
        QString path; // empty: not shown
        SessionStatus status = SessionStatus::done;
        QString date;
        KeptPart titleKept = {}; // a copy's folder name in the title, kept in view
    };
    // Where each part goes; an absent part has an empty rectangle.
    struct Geometry {
        QRectF icon, title, note, badge, path, status, date;
    };

    static constexpr QMargins padding{10, 7, 10, 7};

    ItemRowDelegate(AppState& state, bool showPath, QObject* parent = nullptr);

    static int rowHeight();
    Texts texts(const SessionItem& item) const;
    // Fits the parts into the row's content rectangle (the row without its padding).
    static Geometry layout(const Texts& texts, const QRectF& content);

    // The turn of the spinners of rows whose work is in progress, in degrees.
    void setSpinnerAngle(qreal angle) { m_spinnerAngle = angle; }
    // Called whenever a row with a spinner was painted, so the view keeps it turning.
    std::function<void()> onSpinnerPainted;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    AppState& m_state;
    bool m_showPath;
    qreal m_spinnerAngle = 0;
};
