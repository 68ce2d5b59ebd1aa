#pragma once

#include <functional>

#include <QDialog>

class QLineEdit;

// A small window-modal alert that asks for one name: a title, an optional message, a field
// and two buttons. It hands the text back as typed (whoever stores it trims it or refuses it)
// and calls exactly one of `confirm` and `cancel` before it closes; Return confirms, Escape
// cancels.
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

    QLineEdit* field() const { return m_field; }

    void accept() override;
    void reject() override;

private:
    QLineEdit* m_field;
    std::function<void(const QString&)> m_confirm;
    std::function<void()> m_cancel;
    bool m_answered = false;
};
