#pragma once

#include <functional>

#include <QDialog>
#include <QPointer>

// A window-modal sheet over a window, holding one content view that closes it through the
// action it is given. It is deleted once closed; Escape and the window's close button close it
// the same way.
class SheetDialog : public QDialog {
    Q_OBJECT
public:
    // Builds the content with its close action.
    using Content = std::function<QWidget*(std::function<void()> close)>;

    // Shows the sheet over the window of `over`, or raises the one `shown` already holds.
    static void present(QPointer<SheetDialog>& shown, QWidget* over, const Content& content);

    QWidget* content() const { return m_content; }

private:
    SheetDialog(QWidget* over, const Content& content);

    QWidget* m_content;
};
