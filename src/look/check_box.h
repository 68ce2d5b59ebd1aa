#pragma once

#include <QWidget>

// The look of a check box, 18 pixels square. It takes no clicks: the caller wraps it in its
// own button.
class CheckBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 18;

    explicit CheckBox(bool checked, QWidget* parent = nullptr);

    bool isChecked() const { return m_checked; }
    void setChecked(bool checked);

    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_checked;
};
