#pragma once

#include <QWidget>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

// The frame every dialog sheet shares: a leading-aligned column of rows 14 pixels apart, inset
// by 22 on every side, of a fixed width on the sheet's raised colour inside its border, its
// height following the content.
class DialogSheet : public QWidget {
    Q_OBJECT
public:
    explicit DialogSheet(int width, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static QLabel* titleLabel(const QString& text); // "Manrope" 20 bold
    static QLabel* hintLabel(const QString& text); // "Source Sans 3" 13, secondary colour
    static QLabel* errorLine(); // "Source Sans 3" 12, red

protected:
    void paintEvent(QPaintEvent* event) override;
    // The column the sheet's rows go into.
    QVBoxLayout* column() const { return m_column; }
    // Escape presses `cancel`; Return and Enter press `main` while it is enabled.
    void bindKeys(QAbstractButton* cancel, QAbstractButton* main);

private:
    int m_width;
    QVBoxLayout* m_column;
};
