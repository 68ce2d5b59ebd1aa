#pragma once

#include "look/titled_button.h"

class Spinner;

// A quiet text button with a symbol before its title; the prominent form is the coral call to
// action. Always at its ideal size: the title is never truncated or wrapped.
class GhostButton : public TitledButton {
    Q_OBJECT
public:
    GhostButton(const QString& title, const QString& icon, bool prominent,
        std::function<void()> action, QWidget* parent = nullptr);

    bool isProminent() const { return m_prominent; }
    // While busy, a turning spinner stands in for the symbol: the work the button started runs.
    void setBusy(bool busy);
    bool isBusy() const { return m_spinner != nullptr; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QFont labelFont() const;

    QRectF iconRect() const;

    QString m_icon;
    bool m_prominent;
    Spinner* m_spinner = nullptr;
};
