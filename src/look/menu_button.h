#pragma once

#include <QToolButton>

class QMenu;

// A borderless button at its ideal size that opens its menu: a symbol and a title in
// `Theme.inkSoft`, without a menu arrow. The dashed form marks a control that adds something.
class MenuButton : public QToolButton {
    Q_OBJECT
public:
    MenuButton(const QString& title, const QString& symbol, int textSize, bool dashed,
        QWidget* parent = nullptr);

    // The menu the button opens; the owner fills it.
    QMenu* entries() const { return menu(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_dashed;
};
