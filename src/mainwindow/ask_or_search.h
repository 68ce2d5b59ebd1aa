#pragma once

#include <QString>
#include <QWidget>

#include "appstate/nav.h"

class AppState;
class AskBar;
class LocalSearch;

// The question field of a scope: the Ask bar while the scope's AI mode is claude, else the
// local search. Follows the mode as it changes.
class AskOrSearch : public QWidget {
    Q_OBJECT
public:
    AskOrSearch(AppState& state, const Nav& scope, const QString& askPlaceholder,
        QWidget* parent = nullptr);

    // The Ask bar's placeholder follows the scope's name.
    void setAskPlaceholder(const QString& placeholder);

    // The field shown now; exactly one of them is set.
    AskBar* askBar() const;
    LocalSearch* localSearch() const;

private:
    void follow();

    AppState& m_state;
    Nav m_scope;
    QString m_askPlaceholder;
    QWidget* m_shown = nullptr;
};
