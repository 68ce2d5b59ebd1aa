#pragma once

#include <QWidget>

#include "library/session_item.h"

class AppState;

// The one-line reference to the item a change request came from: its kind symbol, its title
// (after its project's name when asked) and its date, faint, at most 320 pixels wide with the
// title cut to fit, a copy's folder name kept in view.
class SourceChip : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxWidth = 320;

    SourceChip(
        AppState& state, const SessionItem& item, bool showProject, QWidget* parent = nullptr);

    QString titleText() const { return m_title; }
    QString dateText() const { return m_date; }
    // The title as drawn at the chip's present width.
    QString shownTitle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_icon;
    QString m_title;
    KeptPart m_titleKept;
    QString m_date;
    qreal m_titleWidth = 0; // in the chip's font, unelided
    qreal m_dateWidth = 0;
};
