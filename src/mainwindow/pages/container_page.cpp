/*
 * Builds the page for a topic, a group or the inbox, as chosen by the Nav scope: a header with
 * tools and, for topics, a state section, then a banner for items waiting for analysis, to-dos,
 * child groups and the scope's own material. The constructor builds each part once; follow() then
 * refreshes the title, banner, groups and material from AppState, and it runs again on every
 * configChanged. itemsChanged goes to followItems, which asks m_followed for the change and
 * refreshes only the affected parts when one is reported, or everything when none is. Material is
 * one ItemListModel over the whole library, filtered by ItemIdFilter to directIds(); the inbox
 * shows a TriageList instead, and the filter and list view are left unset there, which
 * followMaterial checks.
 */
#include "mainwindow/pages/container_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>

#include "appstate/app_state.h"
#include "appstate/item_list_model.h"
#include "appstate/views/import_panels.h"
#include "library/localization.h"
#include "look/card.h"
#include "look/ghost_button.h"
#include "look/hover_icon_button.h"
#include "look/menu_button.h"
#include "look/one_line.h"
#include "look/plain_text.h"
#include "look/section_title.h"
#include "look/symbol_view.h"
#include "look/theme.h"
#include "mainwindow/ai_mode_badges.h"
#include "mainwindow/ask_or_search.h"
#include "mainwindow/group_row.h"
#include "mainwindow/item_list_view.h"
#include "mainwindow/item_menu.h"
#include "mainwindow/page_scroll.h"
#include "mainwindow/page_title.h"
#include "mainwindow/sources_bar.h"
#include "mainwindow/todo_list.h"
#include "mainwindow/triage_list.h"
#include "projectstate/views/project_state_section.h"

namespace {

// The library's items narrowed to the ids the page lists, in the library's order.
class ItemIdFilter : public QSortFilterProxyModel {
public:
    // Keeps the typed source model because filterAcceptsRow needs each row's item id, which
    // ItemListModel::itemAt provides.
    ItemIdFilter(ItemListModel* items, QObject* parent)
        : QSortFilterProxyModel(parent)
        , m_items(items) {
        setSourceModel(items);
    }

    void setIds(QSet<QString> ids) {
        // An equal set returns early, so a refresh that leaves the page's members unchanged does
        // not filter the list again.
        if (ids == m_ids)
            return;
        m_ids = std::move(ids);
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex&) const override {
        // The row is a source row, so kept rows stay in library order; an empty id set hides every
        // row.
        return m_ids.contains(m_items->itemAt(row).id);
    }

private:
    ItemListModel* m_items;
    QSet<QString> m_ids;
};

QLabel* faintLine(const QString& text) {
    auto* line = plainLabel(text, Theme::text(15), Theme::inkFaint(), true);
    line->setContentsMargins(0, 10, 0, 10);
    return line;
}

} // namespace

ContainerPage::ContainerPage(AppState& state, const Nav& scope, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_scope(scope)
    , m_followed(state)
    , m_scroll(
          new PageScroll(state.target(scope), [&state](const QMimeData& data, const Place& target) {
              // Dropped data goes to the place that state.target(scope) gave for this page, with
              // its topic and group ids passed as they are.
              return state.handleDrop(data, true, target.projectId, target.groupId);
          })) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);

    auto* top = new QWidget;
    auto* column = new QVBoxLayout(top);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    addHeader(column);
    // The inbox gets no recording button, add menu or ask field, so m_ask stays unset there;
    // followTitle checks it before use.
    if (m_scope.kind != Nav::Kind::inbox)
        addTools(column);
    if (m_scope.kind == Nav::Kind::project) {
        // The section's own title brings the space above it.
        m_stateSection = new ProjectStateSection(state, m_scope.id);
        column->addWidget(m_stateSection);
    }
    // The order of these adds is the order on the page; addTodoSection adds its own section to the
    // scroll, which is why it is called between them.
    m_scroll->addContent(top);
    m_scroll->addContent(waitingBanner());
    if (m_scope.kind != Nav::Kind::inbox)
        addTodoSection();
    m_scroll->addContent(groupsSection());
    m_scroll->addContent(materialSection());

    // One full refresh fills the labels and lists built empty above; the connections keep them up
    // to date afterwards.
    follow();
    connect(&state, &AppState::configChanged, this, &ContainerPage::follow);
    connect(&state, &AppState::itemsChanged, this, &ContainerPage::followItems);
}

QString ContainerPage::title() const {
    switch (m_scope.kind) {
    case Nav::Kind::project:
        if (const auto project = m_state.project(m_scope.id))
            return project->name;
        return {};
    case Nav::Kind::group:
        if (const auto match = m_state.group(m_scope.id))
            return match->group.name;
        return {};
    // Covers the inbox, whose title is fixed.
    default:
        return L("Do przypisania");
    }
}

QString ContainerPage::scopeProjectId() const {
    if (m_scope.kind == Nav::Kind::project)
        return m_scope.id;
    if (m_scope.kind == Nav::Kind::group) {
        if (const auto match = m_state.group(m_scope.id))
            return match->project.id;
    }
    return {};
}

std::optional<QString> ContainerPage::scopeGroupId() const {
    return m_scope.kind == Nav::Kind::group ? std::optional(m_scope.id) : std::nullopt;
}

QList<ItemGroup> ContainerPage::childGroups() const {
    const auto projectId = scopeProjectId();
    // A group that no longer exists gives an empty topic id, and so no child groups.
    return projectId.isEmpty() ? QList<ItemGroup>{}
                               : m_state.childGroups(projectId, scopeGroupId());
}

QSet<QString> ContainerPage::directIds() const {
    // Counted where they stand: a large topic holds thousands of items.
    const auto groupId = scopeGroupId();
    const auto groups = m_state.groupIds(scopeProjectId());
    QSet<QString> ids;
    // The inbox keeps every item visited. A topic or group keeps an item only when listedGroupId,
    // given the item's group and the topic's group ids, equals this page's group id, which is
    // nullopt on a topic page.
    m_state.visitScope(m_scope, [&](const SessionItem& item) {
        if (m_scope.kind == Nav::Kind::inbox
            || AppState::listedGroupId(item.meta.groupId, groups) == groupId)
            ids.insert(item.id);
        return true;
    });
    return ids;
}

QList<ItemFolder> ContainerPage::waitingItems() const {
    QList<ItemFolder> waiting;
    m_state.visitScope(m_scope, [&](const SessionItem& item) {
        // Only items whose status is ready count as waiting.
        if (item.status == SessionStatus::ready)
            waiting.append(item.folder());
        return true;
    });
    return waiting;
}

QString ContainerPage::waitingText(qsizetype count) {
    return L("{} {} na analizę AI.",
        {QString::number(count), L(QStringLiteral("materiały czekają"), count, {})});
}

void ContainerPage::addGroup() {
    const auto projectId = scopeProjectId();
    // Does nothing on the inbox, or on a group page whose group is gone, since neither yields a
    // topic id.
    if (projectId.isEmpty())
        return;
    // Moves to the new group only when addGroup returns one.
    if (const auto created = m_state.addGroup(projectId, scopeGroupId(), L("Nowa grupa")))
        m_state.setNav(Nav::group(*created));
}

void ContainerPage::toggleRecording() {
    if (m_state.recording.isRecording)
        m_state.stopNote();
    else
        m_state.startNote(true);
}

void ContainerPage::addHeader(QVBoxLayout* column) {
    const auto kind = m_scope.kind;
    const QString kicker = kind == Nav::Kind::project ? L("Temat")
        : kind == Nav::Kind::group                    ? L("Grupa")
                                                      : L("Skrzynka");
    auto& state = m_state;
    const auto scope = m_scope;
    m_title = new PageTitle(
        kicker, title(), kind != Nav::Kind::inbox, [&state, scope](const QString& text) {
            if (scope.kind == Nav::Kind::group)
                state.renameGroup(scope.id, text);
            else if (scope.kind == Nav::Kind::project)
                state.renameProject(scope.id, text);
        });
    column->addWidget(m_title);

    // Topics and the inbox get an explanation line. The inbox text is fixed here; a topic's text
    // is filled in by followTitle from its description and hidden when empty.
    if (kind != Nav::Kind::group) {
        m_explanation = plainLabel({}, Theme::text(15), Theme::inkSoft(), true);
        if (kind == Nav::Kind::inbox)
            m_explanation->setText(
                L("Nowe notatki (Ctrl+Alt+N), przypięte okna (Ctrl+Alt+D) i materiały "
                  "wrzucone na Home. Vessamoor sugeruje temat — Ty klikasz OK "
                  "albo Zmień."));
        column->addSpacing(6);
        column->addWidget(m_explanation);
    }
    if (kind == Nav::Kind::inbox)
        return;
    column->addSpacing(12);
    // The cast gives both branches of the conditional the same pointer type.
    QWidget* badge = kind == Nav::Kind::project
        ? static_cast<QWidget*>(new AIModeBadge(state, m_scope.id))
        : new GroupAIBadge(state, m_scope.id);
    column->addWidget(badge, 0, Qt::AlignLeft);
}

void ContainerPage::addTools(QVBoxLayout* column) {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(new GhostButton(
        L("Nagraj tutaj"), QStringLiteral("mic"), true, [this] { toggleRecording(); }));
    auto* add = new MenuButton(L("Dodaj"), QStringLiteral("plus"), 14, false);
    add->entries()->addAction(
        L("Plik z dysku… (Ctrl+I)"), this, [this] { ImportPanels::importViaPanel(m_state, this); });
    add->entries()->addAction(
        L("Wklej ze schowka (Ctrl+Shift+V)"), this, [this] { m_state.pasteFromClipboard(); });
    add->entries()->addSeparator();
    add->entries()->addAction(L("Nowa grupa"), this, [this] { addGroup(); });
    row->addWidget(add);
    row->addStretch(1);
    if (m_scope.kind == Nav::Kind::project) {
        row->addWidget(new HoverIconButton(QStringLiteral("gearshape"), L("Ustawienia tematu"),
            false, 15, [this] { m_state.editProject(m_scope.id); }));
    }
    column->addSpacing(18);
    column->addLayout(row);
    if (m_scope.kind == Nav::Kind::project) {
        column->addSpacing(14);
        column->addWidget(new SourcesBar(m_state, m_scope.id));
    }
    column->addSpacing(18);
    // The placeholder starts from the current title and is kept current by followTitle.
    m_ask = new AskOrSearch(m_state, m_scope, askPlaceholder());
    column->addWidget(m_ask);
}

QWidget* ContainerPage::waitingBanner() {
    m_banner = new QWidget;
    auto* outer = new QVBoxLayout(m_banner);
    outer->setContentsMargins(0, 18, 0, 0);
    auto* card = new Card(10);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    row->addWidget(new SymbolView(QStringLiteral("sparkles"), 14, Theme::coral()));
    // Wraps in a narrow window rather than widening the page.
    m_bannerText = plainLabel({}, Theme::text(14), Theme::inkSoft(), true);
    row->addWidget(m_bannerText, 1);
    row->addWidget(
        new GhostButton(L("Analizuj wszystkie"), QStringLiteral("sparkles"), true, [this] {
            // The list shown when the page was last drawn.
            const auto waiting = m_waiting;
            // Looping over a copy keeps the loop independent of m_waiting, which followBanner
            // reassigns.
            for (const auto& folder : waiting)
                m_state.process(folder, true);
        }));
    outer->addWidget(card);
    return m_banner;
}

void ContainerPage::addTodoSection() {
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* title = new SectionTitle(L(QStringLiteral("Do zrobienia")));
    column->addWidget(title);
    // Made in its page: its rows wait for the page to be laid out, below a topic's state.
    m_scroll->addContent(section);
    // The list is parented to the section before it is added to the column. follow sets the count
    // and hides the whole section, title included, when there are no to-dos; it also runs once now
    // for the starting count.
    m_todos = new TodoList(m_state, m_scope, false, section);
    column->addWidget(m_todos);
    const auto follow = [section, title](int count) {
        title->setCount(count);
        section->setVisible(count > 0);
    };
    connect(m_todos, &TodoList::countChanged, section, follow);
    follow(m_todos->count());
}

QWidget* ContainerPage::groupsSection() {
    m_groups = new QWidget;
    auto* column = new QVBoxLayout(m_groups);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_groupsTitle = new SectionTitle(L("Grupy"));
    column->addWidget(m_groupsTitle);
    m_groupRows = new QVBoxLayout;
    m_groupRows->setSpacing(2);
    column->addLayout(m_groupRows);
    return m_groups;
}

QWidget* ContainerPage::materialSection() {
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const bool inbox = m_scope.kind == Nav::Kind::inbox;
    m_materialTitle = new SectionTitle(inbox ? L("Do przypisania") : L("Materiały"));
    column->addWidget(m_materialTitle);
    // followMaterial shows this line only when the page lists nothing and the library has finished
    // loading.
    m_emptyLine = faintLine(inbox ? L("Wszystko przypisane.")
                                  : L("Pusto. Nagraj notatkę, przeciągnij tu nagranie, maila "
                                      "(.eml), PDF, zrzut — albo wklej tekst (Ctrl+Shift+V)."));
    column->addWidget(m_emptyLine);
    if (inbox) {
        m_triage = new TriageList(m_state);
        column->addWidget(m_triage);
        return section;
    }
    // The model covers the whole library and the filter narrows it to this page's direct items;
    // the section owns both.
    m_material = new ItemIdFilter(
        new ItemListModel(m_state, ItemListModel::Source::items, section), section);
    m_list = new ItemListView(m_state, m_material, false);
    connect(m_list, &ItemListView::itemMenuRequested, this,
        [this](const SessionItem& item, const QPoint& at) {
            // A new menu is built for each request from the item and shown at the given point;
            // exec blocks until it closes.
            QMenu menu(this);
            ItemMenu::addEntries(menu, m_state, item);
            menu.exec(at);
        });
    column->addWidget(m_list);
    return section;
}

void ContainerPage::follow() {
    followTitle();
    followBanner();
    followGroups();
    followMaterial();
}

void ContainerPage::followItems() {
    // With no change reported, the whole page is refreshed; a change that does not reach this
    // scope is ignored.
    const auto change = m_followed.next();
    if (!change) {
        follow();
        return;
    }
    if (!m_state.reaches(*change, m_scope))
        return;
    // Items changed where they stand: the lists keep their members, statuses may differ.
    followBanner();
    // Group rows and material are rebuilt only for a move; other changes refresh just the banner.
    if (change->moved) {
        followGroups();
        followMaterial();
    }
}

QString ContainerPage::askPlaceholder() const {
    return L(QStringLiteral("Zapytaj o {}…"), {OneLine::flattened(title())});
}

void ContainerPage::followTitle() {
    // Comparing first means a field being edited is not reset when the stored title has not
    // changed.
    if (m_scope.kind != Nav::Kind::inbox && m_title->text() != title())
        m_title->setText(title());
    if (m_ask)
        m_ask->setAskPlaceholder(askPlaceholder());
    if (m_scope.kind == Nav::Kind::project) {
        const auto project = m_state.project(m_scope.id);
        const auto description = project ? project->description : QString();
        m_explanation->setText(description);
        m_explanation->setVisible(!description.isEmpty());
        // Shown only in one AI mode of the topic, checked again on every config change.
        m_stateSection->setVisible(m_state.aiMode(m_scope.id) == AIMode::claude);
    }
}

void ContainerPage::followBanner() {
    m_waiting = waitingItems();
    m_bannerText->setText(waitingText(m_waiting.size()));
    m_banner->setVisible(!m_waiting.isEmpty());
}

void ContainerPage::followGroups() {
    // takeAt(0) returns null once the layout is empty, which ends the loop; each row widget and
    // its layout item are deleted before rows are rebuilt.
    while (auto* entry = m_groupRows->takeAt(0)) {
        delete entry->widget();
        delete entry;
    }
    const auto groups = childGroups();
    // Counts are fetched for the whole topic only when there are rows to show; a group missing
    // from the counts shows 0.
    const auto counts = groups.isEmpty() ? QHash<QString, qsizetype>{}
                                         : m_state.groupItemCounts(scopeProjectId());
    for (const auto& group : groups)
        m_groupRows->addWidget(new GroupRow(m_state, group, counts.value(group.id)));
    m_groupsTitle->setCount(static_cast<int>(groups.size()));
    m_groups->setVisible(!groups.isEmpty());
}

void ContainerPage::followMaterial() {
    auto ids = directIds();
    // Read before ids is moved into the filter.
    const bool empty = ids.isEmpty();
    m_materialTitle->setCount(static_cast<int>(ids.size()));
    if (m_material)
        static_cast<ItemIdFilter*>(m_material)->setIds(std::move(ids));
    // While the library loads, the list says so instead of calling the place empty.
    const bool shown = !empty || m_state.isLoading();
    // On topic and group pages the list stays visible while loading, so it can say so; the inbox's
    // triage list is hidden whenever the set is empty, loading or not.
    m_emptyLine->setVisible(empty && !m_state.isLoading());
    if (m_list)
        m_list->setVisible(shown);
    else
        m_triage->setVisible(!empty);
}
