#pragma once

#include <functional>

#include <QObject>

class QWidget;

// Reports the vertical scroll offset of the scroll area that holds a widget: once as soon as
// the widget sits in one, then on every change. Outside a scroll area it reports nothing, and
// tries again whenever the widget is shown or moved to another parent.
class ScrollOffsetObserver : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(int offset)>;

    ScrollOffsetObserver(QWidget* placedIn, Callback onChange);

    // The next report goes to the new callback; the observation itself stays.
    void setOnChange(Callback onChange) { m_onChange = std::move(onChange); }
    bool isAttached() const { return m_attached; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attach();

    QWidget* m_placedIn;
    Callback m_onChange;
    bool m_attached = false;
};
