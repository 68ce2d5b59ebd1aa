#pragma once

#include <functional>

#include <QWidget>

class Kicker;
class Paragraph;
class QTextEdit;

// The heading of a page: a small caption above a large title that shrinks as the title grows.
// The title is one paragraph: control characters in it show as spaces.
// An editable title is edited in place; the edit is handed on when the user presses Return
// (changed or not), and once more when the title disappears with an edit not yet handed on.
class PageTitle : public QWidget {
    Q_OBJECT
public:
    PageTitle(const QString& kicker, const QString& text, bool editable,
        std::function<void(const QString&)> onCommit = {}, QWidget* parent = nullptr);

    // The title as stored (after a rename elsewhere or an edit here): the field shows it.
    void setText(const QString& text);
    QString text() const { return m_text; }
    // What the field holds now (the title when not editable).
    QString value() const;

    // The title's point size and letter spacing for a title of that length.
    static int fontSize(const QString& text);
    static qreal tracking(const QString& text);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    QFont titleFont() const;
    void commit();

    QString m_text;
    std::function<void(const QString&)> m_onCommit;
    Paragraph* m_label = nullptr;
    QTextEdit* m_field = nullptr;
};
