#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

// A rounded card of rows divided by thin lines: one section of a grouped settings form.
class FormGroup : public QWidget {
    Q_OBJECT
public:
    explicit FormGroup(QWidget* parent = nullptr);

    // Adds a row holding `content`; a fixed-width content keeps to the left. Returns the row.
    QWidget* addRow(QWidget* content);

    // A row with a title on the left and `value` (selectable) on the right.
    static QWidget* labelledRow(const QString& title, QLabel* value);
    // A row with a title on the left and a control (field, picker, buttons) taking the rest.
    static QWidget* controlRow(const QString& title, QWidget* control);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_layout;
};
