#pragma once

#include <functional>

#include <QTextEdit>

// A borderless plain-text field that wraps and grows downward with its text, up to a number of
// lines (then it scrolls), and is never lower than its wrapped placeholder. Return submits. A
// single-paragraph field takes no line breaks at all (pasted ones become spaces); otherwise
// Shift+Return breaks the line.
class GrowingTextField : public QTextEdit {
    Q_OBJECT
public:
    struct Shape {
        int maxLines = 0; // 0: grows without a limit
        bool singleParagraph = false;
    };

    explicit GrowingTextField(Shape shape, QWidget* parent = nullptr);

    std::function<void()> onSubmit;

    // Sets the height to the text's (or the placeholder's), within the line limit.
    void fitHeight();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Shape m_shape;
};
