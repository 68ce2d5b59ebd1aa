#pragma once

#include <QColor>
#include <QWidget>

// A status word of the project state with a coloured dot before it; the word is shown as the
// AI wrote it, "—" when empty.
class StatusPill : public QWidget {
    Q_OBJECT
public:
    explicit StatusPill(const QString& status, QWidget* parent = nullptr);

    // The dot's colour for a status word: known words exactly as written, else faint.
    static QColor dotColor(const QString& status);
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_status;
};
