#include "mainwindow/todo_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "appstate/app_state.h"
#include "library/localization.h"
#include "look/hover_row.h"
#include "look/plain_text.h"
#include "look/theme.h"
#include "mainwindow/field_box.h"
#include "mainwindow/source_chip.h"

namespace {

// Everything a row shows, as one string; two equal lists draw the same rows.
QString fingerprint(const Todo& todo) {
    const QStringList parts{todo.item.id, todo.cr.id, todo.cr.title,
        todo.cr.priority.value_or(QString()), todo.item.title(), todo.item.meta.projectId,
        todo.item.meta.startedAt.toString(Qt::ISODateWithMs)};
    return parts.join(QChar(0x1F));
}

} // namespace

TodoList::TodoList(AppState& state, const Nav& scope, bool showProject, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_scope(scope)
    , m_showProject(showProject) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_empty = plainLabel(
        L(QStringLiteral("Brak otwartych zmian.")), Theme::text(15), Theme::inkFaint(), true);
    m_empty->setContentsMargins(0, 10, 0, 10);
    column->addWidget(m_empty);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(0);
    column->addLayout(m_rows);

    connect(&state, &AppState::itemsChanged, this, &TodoList::follow);
    connect(&state, &AppState::configChanged, this, &TodoList::follow);
    follow();
}

QList<QWidget*> TodoList::rows() const {
    QList<QWidget*> shown;
    for (int i = 0; i < m_rows->count(); ++i)
        shown.append(m_rows->itemAt(i)->widget());
    return shown;
}

bool TodoList::isUrgent(const std::optional<QString>& priority) {
    return priority && priority->startsWith(QStringLiteral("wys"));
}

void TodoList::follow() {
    const auto todos = m_state.todos(m_scope);
    QStringList wanted;
    for (const auto& todo : todos)
        wanted.append(fingerprint(todo));
    if (wanted == m_shown && m_count >= 0)
        return;
    m_shown = wanted;

    // Later, not now: the tick being handled may belong to one of these rows.
    while (auto* entry = m_rows->takeAt(0)) {
        entry->widget()->hide();
        entry->widget()->deleteLater();
        delete entry;
    }
    for (const auto& todo : todos) {
        auto* content = new QWidget;
        auto* row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        const auto item = todo.item;
        const auto crId = todo.cr.id;
        // Its own button: a tick never opens the item.
        row->addWidget(new SymbolButton(QStringLiteral("square"), 15, Theme::inkSoft(),
            [this, item, crId] { m_state.toggleDone(crId, item); }));
        // The title shrinks first when the row is narrow; the chip keeps its width.
        auto* title = plainLabel(todo.cr.title, Theme::text(15), Theme::ink());
        title->setMinimumWidth(40);
        row->addWidget(title);
        if (isUrgent(todo.cr.priority))
            row->addWidget(plainLabel(QStringLiteral("pilne"),
                Theme::text(11, Theme::Weight::medium), Theme::systemRed()));
        row->addStretch(1);
        row->addSpacing(8);
        row->addWidget(new SourceChip(m_state, item, m_showProject));
        const auto id = item.id;
        m_rows->addWidget(new HoverRow(content, [this, id] { m_state.setNav(Nav::item(id)); }));
    }
    m_empty->setVisible(todos.isEmpty());
    if (m_count != todos.size()) {
        m_count = int(todos.size());
        emit countChanged(m_count);
    }
}
