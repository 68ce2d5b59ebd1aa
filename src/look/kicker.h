#pragma once

#include <QWidget>

// The upper-case caption with a point mark that sits above a page title.
class Kicker : public QWidget {
    Q_OBJECT
public:
    explicit Kicker(const QString& text, QWidget* parent = nullptr);

    void setText(const QString& text);
    // The text as shown: upper-cased, Polish letters included.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};
