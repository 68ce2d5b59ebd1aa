#pragma once

#include <QDialog>

class AppState;
class GhostButton;
class QHBoxLayout;
class QLabel;

// The application's message box in the Theme's look: the brand mark, the message, "OK" and,
// when the error points at settings, "Otwórz Ustawienia" (or the two answers of a message that
// offers a step). The title bar names the app.
class ErrorDialog : public QDialog {
    Q_OBJECT
public:
    ErrorDialog(const QString& message, bool offersSettings, QWidget* parent = nullptr);
    // A message that offers a step: `confirm`, the default button, accepts; `dismiss` rejects.
    ErrorDialog(const QString& message, const QString& confirm, const QString& dismiss,
        QWidget* parent = nullptr);

    // The user closed it with "Otwórz Ustawienia".
    bool settingsChosen() const { return m_settingsChosen; }

    // For tests.
    QLabel* messageLabel() const { return m_message; }
    GhostButton* okButton() const { return m_ok; }
    GhostButton* settingsButton() const { return m_settings; } // null without settings

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The look, the message and the default button; a second button goes before it.
    void build(const QString& message, const QString& defaultTitle);
    void addSecondButton(GhostButton* button);

    QLabel* m_message;
    QHBoxLayout* m_buttons;
    GhostButton* m_ok;
    GhostButton* m_settings = nullptr;
    bool m_settingsChosen = false;
};

// Shows AppState's errors as a modal ErrorDialog in front of every window. Its settings button
// opens the settings the error points at, or, when no settings program can, says what to
// install or open instead.
void installErrorDialog(AppState& state);
