/*
 * Keeps the open change requests of a scope as entries and hands LazyRows one key per entry, so
 * rows are built only as needed by makeRow. follow rebuilds every entry from visitTodos. On
 * itemsChanged, followItems takes the next change from the ItemsRevision and either rebuilds
 * everything or, when the change reaches the scope, patches only the changed items' entries in
 * place. A key hashes a seed with the open request's hash, so an unchanged key keeps its row.
 * showEntries emits countChanged on the first show and whenever the count differs.
 */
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

// The request of that id in the item, or null.
const NoteResult::ChangeRequest* findRequest(const SessionItem& item, const QString& crId) {
    // Null when the item has no result, no change requests, or none with that id.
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
    // The item or request may be gone by the time the row is made: the title is then empty and no
    // chip is added.
    const auto* cr = item ? findRequest(*item, entry.crId) : nullptr;
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Its own button: a tick never opens the item. The row outlives ticks of other requests
    // of its item, so the tick goes to the item as it is now.
    row->addWidget(new SymbolButton(
        QStringLiteral("square"), 15, Theme::inkSoft(), [this, id = entry.itemId, cr = entry.crId] {
            // The item is looked up by id at click time; if it is gone, the tick does nothing.
            if (const auto current = m_state.item(id))
                m_state.toggleDone(cr, *current);
        }));
    // The title shrinks first when the row is narrow; the chip keeps its width.
    auto* title = new OneLineLabel(cr ? cr->title : QString(), Theme::text(15), Theme::ink());
    // The title may shrink to 40 px and no narrower.
    title->setMinimumWidth(40);
    row->addWidget(title);
    if (cr && isUrgent(cr->priority))
        row->addWidget(plainLabel(L(QStringLiteral("pilne")),
            Theme::text(11, Theme::Weight::medium), Theme::systemRed()));
    row->addStretch(1);
    row->addSpacing(8);
    if (item)
        row->addWidget(new SourceChip(m_state, *item, m_showProject));
    // Clicking anywhere else on the row opens the item's page.
    return new HoverRow(content, [this, id = entry.itemId] { m_state.setNav(Nav::item(id)); });
}

void TodoList::followItems() {
    const auto change = m_itemsFollowed.next();
    // With no change described, the whole list is rebuilt; a change that does not reach the scope
    // leaves the list as it is.
    if (!change)
        follow();
    else if (m_state.reaches(*change, m_scope))
        followInPlace(*change);
}

void TodoList::follow() {
    // Everything a row shows, hashed: a row whose key stays is kept as it is.
    const auto seed = rowSeed();
    QList<Entry> entries;
    QList<LazyRows::Key> keys;
    // The previous size is only a guess for reserving.
    entries.reserve(m_entries.size());
    keys.reserve(m_entries.size());
    m_state.visitTodos(m_scope, [&](const SessionItem& item, const OpenRequests::Entry& open) {
        // The request id is read through open.in(item), and the item's row is kept for in-place
        // updates.
        entries.append(Entry{item.id, open.in(item).id, open.row});
        keys.append(qHashMulti(seed, open.hash));
    });
    const auto countBefore = m_entries.size();
    m_entries = std::move(entries);
    m_keys = std::move(keys);
    showEntries(countBefore);
}

void TodoList::followInPlace(const ItemsChange& change) {
    // The items kept their rows: each changed one's entries go where its row puts them.
    const auto seed = rowSeed();
    const auto countBefore = m_entries.size();
    for (const auto row : change.rows) {
        // Binary search by row, valid only while m_entries stays in sessions order; an item with
        // no entries gives an empty range at the place where its requests belong.
        const auto found = std::ranges::equal_range(m_entries, row, {}, &Entry::row);
        auto at = found.begin() - m_entries.begin();
        const auto count = qsizetype(found.size());
        m_entries.remove(at, count);
        m_keys.remove(at, count);
        const auto& item = m_state.sessions.at(row);
        // An item that left the scope keeps its entries removed and gets none back.
        if (!m_state.holds(m_scope, item))
            continue;
        for (const auto& open : m_state.openRequests().of(row)) {
            // The item's open requests go in at the old place in the order of(row) gives, keeping
            // the list sorted by row.
            m_entries.insert(at, Entry{item.id, open.in(item).id, row});
            m_keys.insert(at, qHashMulti(seed, open.hash));
            ++at;
        }
    }
    showEntries(countBefore);
}

size_t TodoList::rowSeed() const {
    // Renaming a project or switching language changes the seed, hence every key, so all rows are
    // rebuilt.
    auto seed = qHash(UILang::isPolish());
    if (m_showProject) {
        for (const auto& project : m_state.config.projects)
            seed = qHashMulti(seed, project.id, project.name);
    }
    return seed;
}

void TodoList::showEntries(qsizetype countBefore) {
    // True on the first show and whenever the number of entries changed.
    const bool recount = !m_followed || m_entries.size() != countBefore;
    m_followed = true;
    m_rows->setKeys(m_keys);
    m_empty->setVisible(m_entries.isEmpty());
    if (recount)
        emit countChanged(count());
}
