#include "mainwindow/triage_list.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include "appstate/app_state.h"
#include "itempage/assign_card.h"
#include "library/short_date_formatter.h"
#include "look/hover_row.h"
#include "look/plain_text.h"
#include "look/symbol_view.h"
#include "look/theme.h"
#include "mainwindow/item_menu.h"

namespace {

// An entry: right-clicking anywhere in it, its card included, opens the item's menu.
class Entry : public QWidget {
public:
    Entry(AppState& state, const SessionItem& item)
        : m_state(state)
        , m_item(item) { }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override {
        QMenu menu(this);
        ItemMenu::addEntries(menu, m_state, m_item);
        menu.exec(event->globalPos());
    }

private:
    AppState& m_state;
    SessionItem m_item;
};

QWidget* itemRow(AppState& state, const SessionItem& item) {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* icon = new SymbolView(SessionItem::icon(item.meta.kind), 14, Theme::inkSoft());
    icon->setFixedWidth(18);
    row->addWidget(icon);
    auto* title = plainLabel(item.title(), Theme::text(15), Theme::ink());
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(title, 1);
    row->addWidget(plainLabel(ShortDateFormatter::shared().format(item.meta.startedAt),
        Theme::text(12), Theme::inkFaint()));
    const auto id = item.id;
    return new HoverRow(content, [&state, id] { state.setNav(Nav::item(id)); });
}

} // namespace

TriageList::TriageList(AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    connect(&state, &AppState::itemsChanged, this, &TriageList::follow);
    connect(&state, &AppState::configChanged, this, &TriageList::follow);
    follow();
}

QStringList TriageList::itemIds() const {
    QStringList ids;
    for (int i = 0; i < m_layout->count(); ++i) {
        for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
            if (it.value() == m_layout->itemAt(i)->widget())
                ids.append(it.key());
        }
    }
    return ids;
}

QWidget* TriageList::makeEntry(const SessionItem& item) {
    auto* entry = new Entry(m_state, item);
    auto* column = new QVBoxLayout(entry);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(6);
    column->addWidget(itemRow(m_state, item));
    auto* card = new QHBoxLayout;
    card->setContentsMargins(34, 0, 0, 0);
    card->addWidget(new AssignCard(m_state, item, true));
    column->addLayout(card);
    return entry;
}

void TriageList::follow() {
    const auto items = m_state.scopeItems(Nav::inbox());
    const auto before = m_items.size();
    QHash<QString, QWidget*> kept;
    QHash<QString, SessionItem> shown;
    for (const auto& item : items) {
        auto* entry = m_entries.take(item.id);
        // An entry whose item changed (title, status, suggestion) is drawn again.
        if (entry && !(m_items.value(item.id) == item)) {
            entry->hide();
            entry->deleteLater();
            entry = nullptr;
        }
        if (!entry)
            entry = makeEntry(item);
        kept.insert(item.id, entry);
        shown.insert(item.id, item);
    }
    // Entries of items that left the inbox; later, since the click that filed one runs in it.
    for (auto* gone : std::as_const(m_entries)) {
        gone->hide();
        gone->deleteLater();
    }
    while (auto* entry = m_layout->takeAt(0))
        delete entry;
    for (const auto& item : items)
        m_layout->addWidget(kept.value(item.id));
    m_entries = kept;
    m_items = shown;
    if (m_items.size() != before)
        emit countChanged(count());
}
