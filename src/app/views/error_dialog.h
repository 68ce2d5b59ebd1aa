#pragma once

#include <QDialog>

class AppState;
class GhostButton;
class QHBoxLayout;
class QLabel;

// The application's message box in the Theme's look: the brand mark, the message, "OK" and,
// when it offers one, a button for what the user can do about it ("Otwórz Ustawienia" when the
// error points at settings), or the two answers of a message that offers a step. The title bar
// names the app.
class ErrorDialog : public QDialog {
    Q_OBJECT
public:
    // No action button when `actionTitle` is empty.
    explicit ErrorDialog(
        const QString& message, const QString& actionTitle = {}, QWidget* parent = nullptr);
    // A message that offers a step: `confirm`, the default button, accepts; `dismiss` rejects.
    ErrorDialog(const QString& message, const QString& confirm, const QString& dismiss,
        QWidget* parent = nullptr);

    // The user closed it with the action button.
    bool actionChosen() const { return m_actionChosen; }

    // For tests.
    QLabel* messageLabel() const { return m_message; }
    GhostButton* okButton() const { return m_ok; }
    GhostButton* actionButton() const { return m_action; } // null without an action

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The look, the message and the default button; a second button goes before it.
    void build(const QString& message, const QString& defaultTitle);
    void addSecondButton(GhostButton* button);

    QLabel* m_message;
    QHBoxLayout* m_buttons;
    GhostButton* m_ok;
    GhostButton* m_action = nullptr;
    bool m_actionChosen = false;
};

// Shows AppState's errors as a modal ErrorDialog in front of every window. Its settings button
// opens the settings the error points at, or, when no settings program can, says what to
// install or open instead. Once a quit has begun, an error goes to the log instead.
void installErrorDialog(AppState& state);
