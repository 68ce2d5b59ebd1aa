#pragma once

#include <QStringList>

#include "appstate/nav.h"
#include "mainwindow/field_box.h"

class AppState;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// The question field of a scope without AI: a full-text search over the scope's items whose
// result rows (the first twenty) open the item, on a click or, reached with Down, on Return.
class LocalSearch : public FieldBox {
    Q_OBJECT
public:
    static constexpr qsizetype maxRows = 20;

    LocalSearch(AppState& state, const Nav& scope, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    SymbolButton* clearButton() const { return m_clear; }
    // The results block: hidden while the query is shorter than two characters.
    QWidget* results() const { return m_results; }
    QLabel* emptyLine() const { return m_empty; }
    // The result rows shown, in order.
    QList<QAbstractButton*> rows() const;

private:
    void follow();

    AppState& m_state;
    Nav m_scope;
    QLineEdit* m_field;
    SymbolButton* m_clear;
    QWidget* m_results;
    QLabel* m_empty;
    QVBoxLayout* m_rows;
    QStringList m_shown; // what each row shows
};
