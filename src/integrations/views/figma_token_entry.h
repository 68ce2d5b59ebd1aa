#pragma once

#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

#include "look/dialog_sheet.h"

class AppState;
class GhostButton;
class LinkButton;
class QLabel;
class QLineEdit;

// Takes a Figma personal access token, has it checked and stored, and shows why a check
// failed. The two faces below share this layout and differ in width, texts and what follows
// a successful check. The typed token is held only by the field while the sheet is open.
class FigmaTokenForm : public DialogSheet {
    Q_OBJECT
public:
    // Checks and stores a trimmed token: absent on success, else the text to show.
    using Connect = std::function<QCoro::Task<std::optional<QString>>(QString token)>;
    // The application state's connection.
    static Connect through(AppState& state);

    bool busy() const { return m_busy; }
    const std::optional<QString>& error() const { return m_error; }

    // For tests: the parts whose look follows the state.
    QLineEdit* tokenField() const { return m_token; }
    GhostButton* connectButton() const { return m_connect; }
    GhostButton* cancelButton() const { return m_cancel; }
    LinkButton* settingsButton() const { return m_settings; }
    QLabel* errorLabel() const { return m_errorLabel; }

protected:
    struct Face {
        int width;
        QString instructions;
        QString connectTitle;
    };
    // `connected` runs after a successful check (not at all when empty).
    FigmaTokenForm(const Face& face, Connect checkToken, std::function<void()> cancel,
        std::function<void()> connected, QWidget* parent);

private:
    void submit();
    QCoro::Task<> check(QString token);
    void refresh();

    QString m_connectTitle;
    Connect m_checkToken;
    std::function<void()> m_connected;
    bool m_busy = false;
    std::optional<QString> m_error;
    QLineEdit* m_token;
    QLabel* m_errorLabel;
    LinkButton* m_settings;
    GhostButton* m_cancel;
    GhostButton* m_connect;
};

// The Figma picker's face while no account is connected; once one is, the picker shows itself
// in its place.
class FigmaTokenStep : public FigmaTokenForm {
    Q_OBJECT
public:
    FigmaTokenStep(Connect checkToken, std::function<void()> cancel, QWidget* parent = nullptr);
};

// The sheet of the connections page; it closes itself after a successful check.
class FigmaConnectSheet : public FigmaTokenForm {
    Q_OBJECT
public:
    FigmaConnectSheet(Connect checkToken, std::function<void()> close, QWidget* parent = nullptr);
};
