#pragma once

#include <functional>

#include <QWidget>

class Kicker;
class QLineEdit;

// The item's kicker and its title, edited in place: Return or leaving the field hands the
// text on when it changed.
class ItemTitle : public QWidget {
    Q_OBJECT
public:
    ItemTitle(const QString& kicker, const QString& text,
        std::function<void(const QString&)> onCommit, QWidget* parent = nullptr);

    // The title changed elsewhere; an edit in progress is kept.
    void setTexts(const QString& kicker, const QString& text);
    QString value() const;

private:
    void commit();

    Kicker* m_kicker;
    QLineEdit* m_field;
    QString m_text;
    std::function<void(const QString&)> m_onCommit;
};
