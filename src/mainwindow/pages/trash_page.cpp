/*
 * Builds the trash page: a title, an explanation, a head area and a LazyRows list whose rows are
 * made on demand from m_entries and m_names. showEntries reads AppState::trashEntries again on
 * each configChanged and itemsChanged, sorts them newest first and works out the names shown. It
 * rebuilds only when entries or names differ. LazyRows gets one key per row, so a row whose key
 * stays unchanged is kept. A row's buttons carry only the entry's id, and actOn looks the entry up
 * again when a button is pressed.
 */
#include "mainwindow/pages/trash_page.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "appstate/app_state.h"
#include "library/localization.h"
#include "library/short_date_formatter.h"
#include "look/ghost_button.h"
#include "look/lazy_rows.h"
#include "look/one_line_label.h"
#include "look/paragraph.h"
#include "look/plain_text.h"
#include "look/symbol_view.h"
#include "look/theme.h"
#include "mainwindow/page_title.h"

namespace {

// A row with a hairline along its bottom edge.
class EntryRow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Only a 1-px line along the bottom edge is painted; the rest of the row is left
        // unpainted.
        painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::line());
    }
};

QString kindWord(const QString& kind) {
    if (kind == QStringLiteral("project"))
        return L(QStringLiteral("Temat"));
    if (kind == QStringLiteral("group"))
        return L(QStringLiteral("Grupa"));
    // Any kind other than project or group, "item" included, reads as a note.
    return L(QStringLiteral("Notatka"));
}

// Whether the entry's row stands for one item folder.
bool isItemRow(const TrashEntry& entry) {
    // An item entry with several ids is not an item row, so namesOf leaves its name as it is.
    return entry.kind == QStringLiteral("item") && entry.itemIds.size() == 1;
}

// What a row shows, hashed: a row whose key stays is kept as it is.
LazyRows::Key keyOf(const TrashEntry& entry, const QString& name) {
    // Any change in id, shown name, deletion time or item count gives a new key, and with it a row
    // built again.
    return qHashMulti(0, entry.id, name, entry.deletedAt.toMSecsSinceEpoch(), entry.itemIds.size());
}

} // namespace

// The row factory indexes m_entries and m_names by row, so the two lists must stay equal in length
// and in step with the keys given to setKeys. PageScroll gets no place and no drop handler.
TrashPage::TrashPage(AppState& state, QWidget* parent)
    : PageScroll(std::nullopt, {}, parent)
    , m_state(state)
    , m_head(new QWidget)
    , m_rows(new LazyRows(
          [this](int index) { return entryRow(m_entries.at(index), m_names.at(index)); })) {
    addContent(new PageTitle(L(QStringLiteral("Kosz")), L(QStringLiteral("Kosz")), false));
    addSpace(10);
    addContent(new Paragraph(
        L(QStringLiteral("Usunięte tematy, grupy i notatki. Możesz je przywrócić z całą "
                         "zawartością. „Usuń na zawsze” przenosi pliki do Kosza systemu.")),
        Theme::text(15), Theme::inkSoft()));
    // An empty, margin-free layout; showEntries fills it. Its item count also tells showEntries
    // whether the head was ever filled.
    new QVBoxLayout(m_head);
    m_head->layout()->setContentsMargins(0, 0, 0, 0);
    addContent(m_head);
    addContent(m_rows);
    // Run once before the connections, so the page opens with its rows and its head already built.
    showEntries();
    connect(&state, &AppState::configChanged, this, &TrashPage::showEntries);
    // Items flagged or changed by another program show as entries of their own.
    connect(&state, &AppState::itemsChanged, this, &TrashPage::showEntries);
}

QWidget* TrashPage::entryRow(const TrashEntry& entry, const Name& shown) {
    auto* row = new EntryRow;
    row->setObjectName(QStringLiteral("trashEntry"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 10, 0, 10);
    layout->setSpacing(12);
    // The icon is "doc" for item entries and "folder" for every other kind; the icon name is also
    // the symbol's object name.
    const auto icon
        = entry.kind == QStringLiteral("item") ? QStringLiteral("doc") : QStringLiteral("folder");
    auto* symbol = new SymbolView(icon, 18, Theme::inkSoft());
    symbol->setObjectName(icon);
    layout->addWidget(symbol);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Both lines give way to the buttons at the window's narrowest and end in "…".
    auto* name = new OneLineLabel(shown.text, Theme::text(16), Theme::ink());
    name->setKept(shown.kept);
    texts->addWidget(name);
    auto* detail = new OneLineLabel(
        L(QStringLiteral("{} · {} materiałów · usunięto {}"), entry.itemIds.size(),
            {kindWord(entry.kind), QString::number(entry.itemIds.size()),
                ShortDateFormatter::shared().format(entry.deletedAt)}),
        Theme::text(12), Theme::inkFaint());
    detail->setObjectName(QStringLiteral("detail"));
    texts->addWidget(detail);
    // Stretch 1: the text column takes the width the icon and buttons leave.
    layout->addLayout(texts, 1);

    // Only the id is captured: by the time of the click the list may have been replaced, and actOn
    // finds the entry as it stands then.
    const auto id = entry.id;
    layout->addWidget(
        new GhostButton(L(QStringLiteral("Przywróć")), QStringLiteral("arrow.uturn.backward"),
            false, [this, id] { actOn(id, &AppState::restore); }));
    layout->addWidget(new GhostButton(L(QStringLiteral("Usuń na zawsze")), QStringLiteral("xmark"),
        false, [this, id] { actOn(id, &AppState::deleteForever); }));
    return row;
}

void TrashPage::actOn(const QString& id, void (AppState::*action)(const TrashEntry&)) {
    // The entry as the library holds it when the button is pressed, copied: the action changes
    // the configuration, and with it the list that `m_entries` holds.
    const auto found = std::ranges::find(std::as_const(m_entries), id, &TrashEntry::id);
    // An id no longer in the list does nothing, for example after a second click on a row that is
    // already being removed.
    if (found == m_entries.cend())
        return;
    const TrashEntry pressed = *found;
    (m_state.*action)(pressed);
}

QList<TrashPage::Name> TrashPage::namesOf(const QList<TrashEntry>& entries) const {
    // First pass: how many item rows carry each name, so a name shared by two rows can be told
    // apart.
    QHash<QString, int> itemRowsNamed;
    for (const auto& entry : entries) {
        if (isItemRow(entry))
            ++itemRowsNamed[entry.name];
    }
    QList<Name> names;
    for (const auto& entry : entries) {
        Name name{entry.name, {}};
        if (isItemRow(entry)) {
            // The distinct end of the first item id. If the name already ends with it, that end is
            // only kept in view when the name is cut short.
            const auto named = SessionItem::distinctEnd(entry.itemIds.first());
            if (entry.name.endsWith(named)) {
                // The kept span starts at the name's length minus the end's length; for example, a
                // 10-character name with a 3-character end keeps {7, 3}.
                name.kept = {entry.name.size() - named.size(), named.size()};
            } else if (itemRowsNamed.value(entry.name) > 1) {
                // The folder of its item in the trash, else the folder it names.
                const auto items = m_state.trashedItemsOf(entry);
                const auto folder
                    = items.size() == 1 ? items.first().folderName() : entry.itemIds.first();
                name.text = SessionItem::withFolder(entry.name, folder);
                const auto end = SessionItem::distinctEnd(folder).size();
                // The span covers the folder's distinct end at the close of the combined text.
                name.kept = {name.text.size() - end, end};
            }
        }
        names.append(name);
    }
    return names;
}

void TrashPage::showEntries() {
    auto entries = m_state.trashEntries();
    // A stable sort keeps the library's order among entries deleted at the same moment.
    std::stable_sort(entries.begin(), entries.end(),
        [](const TrashEntry& a, const TrashEntry& b) { return a.deletedAt > b.deletedAt; });
    const auto names = namesOf(entries);
    // Most changes of the items leave the trash as it is.
    if (entries == m_entries && names == m_names && m_head->layout()->count() > 0)
        return;
    QList<LazyRows::Key> keys;
    for (qsizetype at = 0; at < entries.size(); ++at)
        keys.append(keyOf(entries.at(at), names.at(at).text));
    m_entries = entries;
    m_names = names;
    m_rows->setKeys(keys);

    // Above the rows: the line of an empty trash, or the button that empties it.
    auto* layout = m_head->layout();
    // Every item of the head is removed. Widgets are deleted later because the button being
    // replaced may be the one whose click led here.
    while (auto* child = layout->takeAt(0)) {
        if (auto* widget = child->widget())
            widget->deleteLater();
        delete child;
    }
    // An empty trash shows only the line, 30 px below the text above, and no button.
    if (entries.isEmpty()) {
        auto* empty
            = plainLabel(L(QStringLiteral("Kosz jest pusty.")), Theme::text(16), Theme::inkFaint());
        empty->setObjectName(QStringLiteral("emptyTrash"));
        empty->setContentsMargins(0, 30, 0, 0);
        layout->addWidget(empty);
        return;
    }
    auto* actions = new QWidget;
    auto* actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 20, 0, 0);
    actionRow->addStretch();
    actionRow->addWidget(new GhostButton(L(QStringLiteral("Opróżnij kosz")),
        QStringLiteral("trash"), false, [this] { m_state.emptyTrash(); }));
    layout->addWidget(actions);
}
