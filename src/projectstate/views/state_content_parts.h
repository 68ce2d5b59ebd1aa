#pragma once

#include <functional>

#include <QColor>
#include <QWidget>

#include "look/hover_button.h"

// Small painted pieces of the project state content.
namespace StateContentParts {

// "↗ label": one source an entry cites, faint, one line; lights up under the pointer.
class SourceLink : public HoverButton {
    Q_OBJECT
public:
    SourceLink(const QString& text, std::function<void()> action, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The text's size, measured once for the text it is of.
    mutable QString m_measured;
    mutable QSize m_size;
};

// The check box of a commitment as a button.
class CommitmentTick : public HoverButton {
    Q_OBJECT
public:
    CommitmentTick(bool done, std::function<void()> action, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A background for a block: a rounded fill, or a hairline along the bottom edge.
class Backdrop : public QWidget {
    Q_OBJECT
public:
    static Backdrop* rounded(const QColor& fill, qreal radius, QWidget* parent = nullptr);
    static Backdrop* ruled(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    explicit Backdrop(QWidget* parent);

    QColor m_fill;
    qreal m_radius = 0;
    bool m_ruled = false;
};

// A small filled circle.
class Dot : public QWidget {
    Q_OBJECT
public:
    Dot(qreal diameter, const QColor& color, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

} // namespace StateContentParts
