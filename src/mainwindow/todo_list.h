#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

#include "appstate/nav.h"

class AppState;
class QLabel;
class QVBoxLayout;

// The open change requests of a scope's items: one row per request with its tick box, title,
// an urgency mark and the item it came from. A tick records the request as done in its item;
// the row goes once that is saved, so a row never shows a tick that was not kept.
class TodoList : public QWidget {
    Q_OBJECT
public:
    TodoList(AppState& state, const Nav& scope, bool showProject, QWidget* parent = nullptr);

    int count() const { return m_count; }
    QLabel* emptyLine() const { return m_empty; }
    // The request rows, in order.
    QList<QWidget*> rows() const;

    // Whether a request of that priority is urgent: the priority begins with "wys".
    static bool isUrgent(const std::optional<QString>& priority);

signals:
    // The number of open requests changed.
    void countChanged(int count);

private:
    void follow();

    AppState& m_state;
    Nav m_scope;
    bool m_showProject;
    int m_count = -1;
    QStringList m_shown; // what each row shows, to rebuild only on a change
    QLabel* m_empty;
    QVBoxLayout* m_rows;
};
