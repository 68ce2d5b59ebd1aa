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

// Everything a row shows, hashed: a row whose key stays is kept as it is.
LazyRows::Key keyOf(const NoteResult::ChangeRequest& cr, const SessionItem& item,
    const QString& itemTitle, const QString& projectName) {
    return qHashMulti(0, item.id, cr.id, cr.title, cr.priority.value_or(QString()), itemTitle,
        projectName, item.meta.startedAt.toMSecsSinceEpoch());
}

} // namespace

TodoList::TodoList(AppState& state, const Nav& scope, bool showProject, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_scope(scope)
    , m_showProject(showProject)
    , m_rows(new LazyRows([this](int index) { return makeRow(m_entries.at(index)); })) {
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

QWidget* TodoList::makeRow(const Entry& entry) {
    const auto item = m_state.item(entry.itemId);
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Its own button: a tick never opens the item. The row outlives ticks of other requests
    // of its item, so the tick goes to the item as it is now.
    row->addWidget(new SymbolButton(
        QStringLiteral("square"), 15, Theme::inkSoft(), [this, id = entry.itemId, cr = entry.crId] {
            if (const auto current = m_state.item(id))
                m_state.toggleDone(cr, *current);
        }));
    // The title shrinks first when the row is narrow; the chip keeps its width.
    auto* title = plainLabel(entry.title, Theme::text(15), Theme::ink());
    title->setMinimumWidth(40);
    row->addWidget(title);
    if (isUrgent(entry.priority))
        row->addWidget(plainLabel(L(QStringLiteral("pilne")),
            Theme::text(11, Theme::Weight::medium), Theme::systemRed()));
    row->addStretch(1);
    row->addSpacing(8);
    if (item)
        row->addWidget(new SourceChip(m_state, *item, m_showProject));
    return new HoverRow(content, [this, id = entry.itemId] { m_state.setNav(Nav::item(id)); });
}

void TodoList::follow() {
    QList<Entry> entries;
    QList<LazyRows::Key> keys;
    entries.reserve(m_entries.size());
    keys.reserve(m_entries.size());
    const SessionItem* last = nullptr;
    QString itemTitle;
    QString projectName;
    m_state.visitTodos(m_scope, [&](const SessionItem& item, const NoteResult::ChangeRequest& cr) {
        if (&item != last) {
            last = &item;
            itemTitle = item.title();
            const auto project
                = m_showProject ? m_state.project(item.meta.projectId) : std::nullopt;
            projectName = project ? project->name : QString();
        }
        entries.append(Entry{item.id, cr.id, cr.title, cr.priority});
        keys.append(keyOf(cr, item, itemTitle, projectName));
    });
    const bool recount = !m_followed || entries.size() != m_entries.size();
    m_followed = true;
    m_entries = std::move(entries);
    m_rows->setKeys(keys);
    m_empty->setVisible(m_entries.isEmpty());
    if (recount)
        emit countChanged(count());
}
