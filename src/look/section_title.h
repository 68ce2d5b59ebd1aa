#pragma once

#include <optional>

#include <QWidget>

// A large section heading with an optional count beside it, on one baseline; the row fills
// the width and carries 40 pixels of space above and 14 below.
class SectionTitle : public QWidget {
    Q_OBJECT
public:
    SectionTitle(
        const QString& title, std::optional<int> count = std::nullopt, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const { return m_title; }
    void setCount(std::optional<int> count);
    // The count as shown, empty when there is none.
    QString countText() const;
    // How far the title's baseline lies above the bottom edge, for what sits beside it.
    int baselineFromBottom() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    std::optional<int> m_count;
};
