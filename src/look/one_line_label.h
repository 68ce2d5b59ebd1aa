#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>

#include "library/kept_part.h"

struct SessionItem;

// A plain text on one line (OneLine) that gives way to its row: it asks for its whole width but
// can be made narrower, and then ends in "…". text() is the text as given.
class OneLineLabel : public QLabel {
    Q_OBJECT
public:
    OneLineLabel(const QString& text, const QFont& font, const QColor& color,
        Qt::TextElideMode mode = Qt::ElideRight, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    QColor color() const;
    // The part of the text kept in view where it is cut short (see OneLine::elided).
    void setKept(KeptPart kept);
    // The text as drawn at the present width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The text's width as last measured, for the text and font it is of: layouts ask for the
    // label's sizes again and again.
    qreal textWidth() const;

    Qt::TextElideMode m_mode;
    KeptPart m_kept;
    mutable QString m_measuredText;
    mutable QFont m_measuredFont;
    mutable qreal m_textWidth = -1;
};

// An item's distinctTitle(), the folder's name of a copy kept in view where it is cut short.
OneLineLabel* itemTitleLabel(const SessionItem& item, const QFont& font, const QColor& color);
