#pragma once

#include <functional>

#include <QColor>
#include <QWidget>

#include "look/hover_button.h"

class QLineEdit;

// The rounded box of the Ask bar and the local search: filled with Theme.box, outlined in the
// focus colour at half strength while its field has the keyboard focus, else in Theme.line.
class FieldBox : public QWidget {
    Q_OBJECT
public:
    FieldBox(const QColor& focusColor, QWidget* parent = nullptr);

    // The field whose focus the outline follows.
    void watch(QLineEdit* field);
    bool isFocused() const { return m_focused; }

    // A plain borderless field in the box's type.
    static QLineEdit* plainField(const QString& placeholder);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QColor m_focusColor;
    bool m_focused = false;
};

// A symbol as a plain button in one colour.
class SymbolButton : public HoverButton {
    Q_OBJECT
public:
    SymbolButton(const QString& symbol, qreal size, const QColor& color,
        std::function<void()> action, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    qreal m_size;
    QColor m_color;
};
