#pragma once

#include <functional>

#include <QDialog>

class AppState;
class QLabel;
class QLineEdit;
class QPushButton;

// A small window-modal alert that asks for one name: a title, an optional message, a field
// and two buttons. It hands the text back as typed (whoever stores it trims it or refuses it)
// and calls exactly one of `confirm` and `cancel` before it closes; Return confirms, Escape
// cancels. One opened through open() speaks the interface language, also after a change.
class NamePrompt : public QDialog {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QString message; // none when empty
        QString placeholder;
        QString confirm;
        int width = 380;
    };

    NamePrompt(const Options& options, const QString& initial,
        std::function<void(const QString&)> confirm, std::function<void()> cancel = {},
        QWidget* parent = nullptr);

    // Opens a prompt over `parent`, deleted once closed, whose texts `options` gives again after
    // each change of the interface language while it is open.
    static NamePrompt* open(AppState& state, std::function<Options()> options,
        const QString& initial, std::function<void(const QString&)> confirm,
        std::function<void()> cancel, QWidget* parent);

    // Its texts and width; what is typed stays.
    void setOptions(const Options& options);

    QLineEdit* field() const { return m_field; }

    void accept() override;
    void reject() override;

private:
    QLabel* m_title;
    QLabel* m_message;
    QLineEdit* m_field;
    QPushButton* m_cancelButton;
    QPushButton* m_confirmButton;
    std::function<void(const QString&)> m_confirm;
    std::function<void()> m_cancel;
    bool m_answered = false;
};
