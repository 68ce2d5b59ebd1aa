#include "mainwindow/todo_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "library/localization.h"
#include "look/hover_row.h"
#include "look/plain_text.h"
#include "look/theme.h"
#include "mainwindow/field_box.h"
#include "mainwindow/lazy_rows.h"
#include "mainwindow/source_chip.h"

namespace {

// Everything a row shows, as one string: a row whose key stays is kept as it is.
QString fingerprint(const Todo& todo, const QString& projectName) {
    const QStringList parts{todo.item.id, todo.cr.id, todo.cr.title,
        todo.cr.priority.value_or(QString()), todo.item.title(), projectName,
        todo.item.meta.startedAt.toString(Qt::ISODateWithMs)};
    return parts.join(QChar(0x1F));
}

} // namespace

TodoList::TodoList(AppState& state, const Nav& scope, bool showProject, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_scope(scope)
    , m_showProject(showProject)
    , m_rows(new LazyRows([this](int index) { return makeRow(m_todos.at(index)); })) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_empty = plainLabel(
        L(QStringLiteral("Brak otwartych zmian.")), Theme::text(15), Theme::inkFaint(), true);
    m_empty->setContentsMargins(0, 10, 0, 10);
    column->addWidget(m_empty);
    column->addWidget(m_rows);

    connect(&state, &AppState::itemsChanged, this, &TodoList::follow);
    connect(&state, &AppState::configChanged, this, &TodoList::follow);
    follow();
}

QList<QWidget*> TodoList::rows() const {
    return m_rows->madeRows();
}

bool TodoList::isUrgent(const std::optional<QString>& priority) {
    return priority && priority->startsWith(QStringLiteral("wys"));
}

QWidget* TodoList::makeRow(const Todo& todo) {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const auto id = todo.item.id;
    const auto crId = todo.cr.id;
    // Its own button: a tick never opens the item. The row outlives ticks of other requests
    // of its item, so the tick goes to the item as it is now.
    row->addWidget(
        new SymbolButton(QStringLiteral("square"), 15, Theme::inkSoft(), [this, id, crId] {
            if (const auto current = m_state.item(id))
                m_state.toggleDone(crId, *current);
        }));
    // The title shrinks first when the row is narrow; the chip keeps its width.
    auto* title = plainLabel(todo.cr.title, Theme::text(15), Theme::ink());
    title->setMinimumWidth(40);
    row->addWidget(title);
    if (isUrgent(todo.cr.priority))
        row->addWidget(plainLabel(
            QStringLiteral("pilne"), Theme::text(11, Theme::Weight::medium), Theme::systemRed()));
    row->addStretch(1);
    row->addSpacing(8);
    row->addWidget(new SourceChip(m_state, todo.item, m_showProject));
    return new HoverRow(content, [this, id] { m_state.setNav(Nav::item(id)); });
}

void TodoList::follow() {
    auto todos = m_state.todos(m_scope);
    QStringList keys;
    keys.reserve(todos.size());
    for (const auto& todo : todos) {
        const auto project
            = m_showProject ? m_state.project(todo.item.meta.projectId) : std::nullopt;
        keys.append(fingerprint(todo, project ? project->name : QString()));
    }
    const bool recount = !m_followed || todos.size() != m_todos.size();
    m_followed = true;
    m_todos = std::move(todos);
    m_rows->setKeys(keys);
    m_empty->setVisible(m_todos.isEmpty());
    if (recount)
        emit countChanged(count());
}
