#include "mainwindow/todo_list.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "library/localization.h"
#include "look/hover_row.h"
#include "look/lazy_rows.h"
#include "look/one_line_label.h"
#include "look/plain_text.h"
#include "look/theme.h"
#include "mainwindow/field_box.h"
#include "mainwindow/source_chip.h"

namespace {

// Everything a row shows, hashed: a row whose key stays is kept as it is. What the rows of one
// item share is hashed once, as `itemKey`.
LazyRows::Key keyOf(const NoteResult::ChangeRequest& cr, size_t itemKey) {
    return qHashMulti(itemKey, cr.id, cr.title, cr.priority.value_or(QString()));
}

// The request of that id in the item, or null.
const NoteResult::ChangeRequest* findRequest(const SessionItem& item, const QString& crId) {
    if (!item.result || !item.result->changeRequests)
        return nullptr;
    const auto& requests = *item.result->changeRequests;
    const auto found = std::ranges::find(requests, crId, &NoteResult::ChangeRequest::id);
    return found == requests.cend() ? nullptr : &*found;
}

} // namespace

TodoList::TodoList(AppState& state, const Nav& scope, bool showProject, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_scope(scope)
    , m_showProject(showProject)
    , m_itemsFollowed(state)
    , m_rows(new LazyRows([this](int index) { return makeRow(m_entries.at(index)); })) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_empty = plainLabel(
        L(QStringLiteral("Brak otwartych zmian.")), Theme::text(15), Theme::inkFaint(), true);
    m_empty->setContentsMargins(0, 10, 0, 10);
    column->addWidget(m_empty);
    column->addWidget(m_rows);

    connect(&state, &AppState::itemsChanged, this, &TodoList::followItems);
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
    const auto* cr = item ? findRequest(*item, entry.crId) : nullptr;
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
    auto* title = new OneLineLabel(cr ? cr->title : QString(), Theme::text(15), Theme::ink());
    title->setMinimumWidth(40);
    row->addWidget(title);
    if (cr && isUrgent(cr->priority))
        row->addWidget(plainLabel(L(QStringLiteral("pilne")),
            Theme::text(11, Theme::Weight::medium), Theme::systemRed()));
    row->addStretch(1);
    row->addSpacing(8);
    if (item)
        row->addWidget(new SourceChip(m_state, *item, m_showProject));
    return new HoverRow(content, [this, id = entry.itemId] { m_state.setNav(Nav::item(id)); });
}

void TodoList::followItems() {
    const auto change = m_itemsFollowed.next();
    if (change && !m_state.reaches(*change, m_scope))
        return;
    if (!change || !followInPlace(*change))
        follow();
}

void TodoList::follow() {
    QList<Entry> entries;
    QList<LazyRows::Key> keys;
    entries.reserve(m_entries.size());
    keys.reserve(m_entries.size());
    m_state.visitScope(m_scope, [&](const SessionItem& item) {
        appendEntries(item, entries, keys);
        return true;
    });
    showEntries(std::move(entries), keys);
}

bool TodoList::followInPlace(const ItemsChange& change) {
    if (change.moved)
        return false;
    auto entries = m_entries;
    auto keys = m_keys;
    for (const auto row : change.rows) {
        const auto& item = m_state.sessions.at(row);
        if (!m_state.holds(m_scope, item))
            continue;
        const auto first = std::ranges::find(entries, item.id, &Entry::itemId) - entries.begin();
        auto end = first;
        while (end < entries.size() && entries.at(end).itemId == item.id)
            ++end;
        QList<Entry> now;
        QList<LazyRows::Key> nowKeys;
        appendEntries(item, now, nowKeys);
        if (first == entries.size() && !now.isEmpty())
            return false;
        entries.remove(first, end - first);
        keys.remove(first, end - first);
        for (qsizetype i = 0; i < now.size(); ++i) {
            entries.insert(first + i, now.at(i));
            keys.insert(first + i, nowKeys.at(i));
        }
    }
    showEntries(std::move(entries), keys);
    return true;
}

void TodoList::appendEntries(
    const SessionItem& item, QList<Entry>& entries, QList<LazyRows::Key>& keys) const {
    std::optional<size_t> itemKey;
    AppState::visitOpenRequests(item, [&](const NoteResult::ChangeRequest& cr) {
        if (!itemKey) {
            itemKey = qHashMulti(0, item.id, item.title(),
                m_showProject ? m_state.projectName(item.meta.projectId) : QString(),
                item.meta.startedAt.toMSecsSinceEpoch());
        }
        entries.append(Entry{item.id, cr.id});
        keys.append(keyOf(cr, *itemKey));
    });
}

void TodoList::showEntries(QList<Entry> entries, const QList<LazyRows::Key>& keys) {
    const bool recount = !m_followed || entries.size() != m_entries.size();
    m_followed = true;
    m_entries = std::move(entries);
    m_keys = keys;
    m_rows->setKeys(keys);
    m_empty->setVisible(m_entries.isEmpty());
    if (recount)
        emit countChanged(count());
}
