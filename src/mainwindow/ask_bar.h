#pragma once

#include "appstate/nav.h"
#include "mainwindow/field_box.h"

class AnswerText;
class AppState;
class QLabel;
class QLineEdit;
class Spinner;
class TextButton;

// The question field of a scope whose AI is on: the question goes to AppState.ask, and the
// scope's answer (shared by every Ask bar of that scope) stands under the field until cleared.
class AskBar : public FieldBox {
    Q_OBJECT
public:
    AskBar(
        AppState& state, const Nav& scope, const QString& placeholder, QWidget* parent = nullptr);

    // Sends the typed question; a blank one (spaces, tabs, line breaks) is not sent and stays.
    void send();

    QLineEdit* field() const { return m_field; }
    SymbolButton* sendButton() const { return m_send; }
    Spinner* spinner() const { return m_spinner; }
    QWidget* answerBlock() const { return m_answerBlock; }
    QLabel* questionLabel() const { return m_question; }
    QLabel* runningLabel() const { return m_running; }
    AnswerText* answerText() const { return m_answer; }
    TextButton* clearButton() const { return m_clear; }

private:
    void follow();
    void followTrailing();

    AppState& m_state;
    Nav m_scope;
    QLineEdit* m_field;
    SymbolButton* m_send;
    Spinner* m_spinner;
    QWidget* m_answerBlock;
    QLabel* m_question;
    QLabel* m_running;
    AnswerText* m_answer;
    TextButton* m_clear;
};
