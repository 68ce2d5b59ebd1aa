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
#include "look/lazy_rows.h"
#include "look/one_line_label.h"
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

    // The item as the entry shows it.
    const SessionItem& item() const { return m_item; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override {
        // Not exec(), and not a child of the entry: a chosen entry can file the item away and
        // so delete this entry, which must not happen while its handler waits in a menu loop.
        auto* menu = new QMenu(window());
        menu->setAttribute(Qt::WA_DeleteOnClose);
        ItemMenu::addEntries(*menu, m_state, m_item);
        menu->popup(event->globalPos());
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
    auto* title = itemTitleLabel(item, Theme::text(15), Theme::ink());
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
    , m_followed(state)
    , m_rows(new LazyRows([this](int index) { return makeEntry(index); })) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_rows);
    // A card where the user picked a place or opened the picker keeps its entry.
    m_rows->setKeepRow([](QWidget* entry) {
        const auto* card = entry->findChild<AssignCard*>();
        return card && (card->userPicked() || card->isPickerOpen());
    });
    connect(&state, &AppState::itemsChanged, this, &TriageList::followItems);
    connect(&state, &AppState::configChanged, this, &TriageList::follow);
    follow();
}

QWidget* TriageList::entry(const QString& itemId) const {
    const auto index = m_ids.indexOf(itemId);
    return index >= 0 ? m_rows->rowAt(int(index)) : nullptr;
}

QStringList TriageList::itemIds() const {
    return m_ids;
}

QWidget* TriageList::makeEntry(int index) {
    // Made between a change of the items and this list's follow, an entry of an item gone
    // meanwhile is empty until the follow drops it.
    const auto item = m_state.item(m_ids.at(index)).value_or(SessionItem{});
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

void TriageList::followItems() {
    if (const auto change = m_followed.next(); change && !m_state.reaches(*change, Nav::inbox()))
        return;
    follow();
}

void TriageList::follow() {
    // Only made entries show their item; the others are made from the item as it is then.
    QHash<QString, const SessionItem*> shown;
    for (const auto* row : m_rows->madeRows()) {
        const auto& item = static_cast<const Entry*>(row)->item();
        shown.insert(item.id, &item);
    }
    QStringList ids;
    QList<LazyRows::Key> keys;
    QHash<QString, int> versions;
    ids.reserve(m_ids.size());
    keys.reserve(m_ids.size());
    versions.reserve(m_ids.size());
    m_state.visitScope(Nav::inbox(), [&](const SessionItem& item) {
        // An entry whose item changed (title, status, suggestion) is drawn again.
        auto version = m_versions.value(item.id);
        if (const auto* drawn = shown.value(item.id); drawn && !(*drawn == item))
            ++version;
        versions.insert(item.id, version);
        ids.append(item.id);
        keys.append(qHashMulti(0, item.id, version));
        return true;
    });
    m_versions = std::move(versions);
    const bool recount = ids.size() != m_ids.size();
    m_ids = std::move(ids);
    m_rows->setKeys(keys);
    if (recount)
        emit countChanged(count());
}
