#pragma once

#include <QWidget>

class QVariantAnimation;

// The coral dot that marks a running recording or work in progress: it pulses between faint
// and full while it is on screen.
class PulsingDot : public QWidget {
    Q_OBJECT
public:
    explicit PulsingDot(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {10, 10}; }
    // 0.35 (faint) to 1 (full).
    qreal opacity() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation* m_animation;
};

// The input level as a row of segments growing in height: green, the top quarter orange.
class LevelMeterView : public QWidget {
    Q_OBJECT
public:
    explicit LevelMeterView(int bars, QWidget* parent = nullptr);

    // 0…1; segment i lights when the level is above i / bars.
    void setLevel(float level);
    float level() const { return m_level; }
    bool isLit(int bar) const;
    // Whether a lit segment shows the warning colour.
    bool isLoud(int bar) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_bars;
    float m_level = 0;
};
