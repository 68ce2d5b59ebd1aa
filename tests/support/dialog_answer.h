#pragma once

#include <string>

#include <QPointer>
#include <QTimer>

class QWidget;

// How the user answers a dialog once it has the keyboard.
struct Answer {
    enum class Way { key, cancel, typedName, typedNewName, doubleClicked };
    Way way;
    const char* text = nullptr;

    // Presses the key combination, such as "Escape".
    static Answer key(const char* combination) { return {Way::key, combination}; }
    // Clicks its Cancel button.
    static Answer cancel() { return {Way::cancel}; }
    // Types the name into its focused field (a panel's file name) and presses Return while the
    // field's completion list is open.
    static Answer typedName(const char* name) { return {Way::typedName, name}; }
    // Types a name nothing in the folder starts with, so that no completion list opens, and
    // presses Return.
    static Answer typedNewName(const char* name) { return {Way::typedNewName, name}; }
    // Double-clicks the entry of that name in its list of files.
    static Answer doubleClicked(const char* name) { return {Way::doubleClicked, name}; }
};

// Answers the next dialog the application runs in a loop of its own (a file or folder panel, a
// message) the way the user does, once it has the keyboard. It acts from a timer, for the
// dialog's loop holds the test until the dialog closes. A dialog that never opens, never takes
// the keyboard, shows no completion list or stays open once answered is given up on (and
// closed), so that the test fails instead of hanging.
class DialogAnswer {
public:
    // Answers the first modal dialog other than `over` that is shown.
    explicit DialogAnswer(Answer answer, const QWidget* over = nullptr);

    // The dialog took the keyboard, was answered and closed.
    bool answered() const;
    // Waits until the dialog is answered and closed or has been given up on, however long each
    // step takes within its patience; true when answered.
    bool waitForAnswer() const;
    // What went wrong, for the failure message; empty while nothing did.
    const std::string& failure() const { return m_failure; }

private:
    enum class Step { waiting, typed, answered };

    void act();
    // Answers once the dialog has the keyboard; false while it cannot yet.
    bool answer();
    void giveUp(const char* what);

    Answer m_answer;
    const QWidget* m_over;
    QPointer<QWidget> m_dialog;
    Step m_step = Step::waiting;
    int m_ticks = 0;
    std::string m_failure;
    QTimer m_timer;
};
