#pragma once

#include <functional>

#include <QList>
#include <QObject>

class QAbstractButton;
class QLineEdit;
class QWidget;

// The keys of a search field over the rows it narrows, as in any list: Down in the field goes
// to the first row, Down and Up go from row to row, Up from the first row goes back to the
// field, and Return on a row chooses it as a click does. What Return does in the field is left
// to its owner.
class RowKeys : public QObject {
    Q_OBJECT
public:
    // `list` holds the rows, also as they are made anew; `rows` gives them as they stand now,
    // top to bottom.
    RowKeys(QLineEdit& field, QWidget& list, std::function<QList<QAbstractButton*>()> rows);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The keys of the buttons under `object` (rows and what they hold) come here first.
    void watchButtonsIn(QObject& object);
    // The rows that can take the keyboard: shown and enabled.
    QList<QAbstractButton*> reachableRows() const;

    QLineEdit& m_field;
    QWidget& m_list;
    std::function<QList<QAbstractButton*>()> m_rows;
};
