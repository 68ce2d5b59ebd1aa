#pragma once

#include "look/hover_button.h"

class QVariantAnimation;

// A square symbol button with a tooltip that lights up under the pointer: in ink on the hover
// fill, or, when destructive, in coral on a faint coral fill.
class HoverIconButton : public HoverButton {
    Q_OBJECT
public:
    HoverIconButton(const QString& icon, const QString& help, bool destructive, qreal size,
        std::function<void()> action, QWidget* parent = nullptr);

    // The hover look from 0 (away) to 1 (under the pointer); eases over 0.12 s.
    qreal hoverProgress() const { return m_progress; }

    QSize sizeHint() const override;

protected:
    void hoverChanged() override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_icon;
    bool m_destructive;
    qreal m_size;
    qreal m_progress = 0;
    QVariantAnimation* m_animation;
};
