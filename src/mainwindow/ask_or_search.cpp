/*
 * Shows an AskBar while the scope's AI mode is claude and a LocalSearch otherwise. It re-checks on
 * every configChanged, and m_shown holds the one child, which the accessors cast.
 */
#include "mainwindow/ask_or_search.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "appstate/app_state.h"
#include "mainwindow/ask_bar.h"
#include "mainwindow/local_search.h"

AskOrSearch::AskOrSearch(
    AppState& state, const Nav& scope, const QString& askPlaceholder, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_scope(scope)
    , m_askPlaceholder(askPlaceholder) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&state, &AppState::configChanged, this, &AskOrSearch::follow);
    follow();
}

AskBar* AskOrSearch::askBar() const {
    return qobject_cast<AskBar*>(m_shown);
}

LocalSearch* AskOrSearch::localSearch() const {
    return qobject_cast<LocalSearch*>(m_shown);
}

void AskOrSearch::setAskPlaceholder(const QString& placeholder) {
    // Stored so that an AskBar created later by follow() starts with the current placeholder.
    m_askPlaceholder = placeholder;
    if (auto* bar = askBar())
        bar->field()->setPlaceholderText(placeholder);
}

void AskOrSearch::follow() {
    const bool ask = m_state.aiModeForNav(m_scope) == AIMode::claude;
    // When the shown kind already matches, nothing is rebuilt, so typed text survives unrelated
    // configuration changes.
    if (m_shown && (askBar() != nullptr) == ask)
        return;
    // On the first call m_shown is null, and deleting it does nothing.
    delete m_shown;
    if (ask)
        m_shown = new AskBar(m_state, m_scope, m_askPlaceholder);
    else
        m_shown = new LocalSearch(m_state, m_scope);
    layout()->addWidget(m_shown);
}
