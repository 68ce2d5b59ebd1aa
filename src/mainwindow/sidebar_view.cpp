/*
 * Assembles the sidebar column (a window-dragging header, the tree over its own SidebarModel, a
 * divider and the record button) and turns what the tree reports into AppState actions. A row
 * click is handled by the row's kind: navigation, the ask entry, adding a topic, or, for topics,
 * groups and items, the plus, more or body part. Both the more button and the menu key end in
 * openMenu, which builds a fresh menu for each place and keeps one open at a time. Creating a
 * group goes straight into a rename sheet; if that sheet is cancelled, the new group is dissolved
 * again, tracked through m_freshGroup.
 */
#include "mainwindow/sidebar_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include "appstate/app_state.h"
#include "appstate/sidebar_model.h"
#include "library/localization.h"
#include "look/destructive_action.h"
#include "look/plain_text.h"
#include "look/theme.h"
#include "look/vessamoor_mark.h"
#include "look/window_drag_area.h"
#include "mainwindow/item_menu.h"
#include "mainwindow/move_menu.h"
#include "mainwindow/place_entries.h"
#include "mainwindow/sidebar_record_button.h"
#include "mainwindow/sidebar_tree.h"

namespace {

QWidget* header() {
    // The header is a window drag area, so the space around the mark and the name can be used to
    // move the window.
    auto* area = new WindowDragArea;
    auto* layout = new QHBoxLayout(area);
    layout->setContentsMargins(24, 46, 24, 18);
    layout->setSpacing(7);
    layout->addWidget(new VessamoorMark(15));
    layout->addWidget(plainLabel(
        QStringLiteral("vessamoor"), Theme::display(16, Theme::Weight::bold, -0.5), Theme::ink()));
    layout->addStretch();
    return area;
}

// A one-pixel line filled through the Window role with the theme's line colour, inset 18 px on
// each side by a wrapper widget.
QWidget* divider() {
    auto* line = new QWidget;
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    auto colours = line->palette();
    colours.setColor(QPalette::Window, Theme::line());
    line->setPalette(colours);
    auto* inset = new QWidget;
    auto* layout = new QHBoxLayout(inset);
    layout->setContentsMargins(18, 0, 18, 0);
    layout->addWidget(line);
    return inset;
}

} // namespace

// The tree and the record button are created without a parent; adding them to the layout below
// reparents them to this widget. The model is parented to this widget.
SidebarView::SidebarView(AppState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_model(new SidebarModel(state, this))
    , m_tree(new SidebarTree(*m_model))
    , m_record(new SidebarRecordButton(state)) {
    setAutoFillBackground(true);
    auto colours = palette();
    colours.setColor(QPalette::Window, Theme::sidebar());
    setPalette(colours);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header());
    auto* list = new QVBoxLayout;
    list->setContentsMargins(0, 0, 0, 20);
    list->addWidget(m_tree);
    // The list takes all spare height (stretch 1), which pushes the divider and the record button
    // to the bottom.
    layout->addLayout(list, 1);
    layout->addWidget(divider());
    auto* bottom = new QVBoxLayout;
    bottom->setContentsMargins(12, 10, 12, 10);
    bottom->addWidget(m_record);
    layout->addLayout(bottom);

    connect(m_tree, &SidebarTree::rowClicked, this, &SidebarView::rowClicked);
    connect(m_tree, &SidebarTree::menuRequested, this,
        [this](const QModelIndex& index, const QPoint& globalPos) {
            openMenu(index.data(SidebarModel::NavRole).value<Nav>(), globalPos);
        });
    // Each navigation change opens the rows on the path to the new place, and the call below does
    // the same for the starting place. expandKeys never closes a row the user opened.
    connect(&m_state, &AppState::navChanged, this, &SidebarView::expandPath);
    expandPath();
}

SidebarView::~SidebarView() = default;

void SidebarView::expandPath() {
    m_tree->expandKeys(m_model->pathKeys(m_state.nav));
}

void SidebarView::rowClicked(const QModelIndex& index, SidebarDelegate::Part part) {
    const auto kind = index.data(SidebarModel::KindRole).value<SidebarModel::Kind>();
    const auto nav = index.data(SidebarModel::NavRole).value<Nav>();
    // Kinds with an action of their own return early; topic, group and item rows fall through to
    // the part checks below.
    switch (kind) {
    case SidebarModel::Kind::ask:
        m_state.setNav(Nav::home());
        m_state.focusAsk();
        return;
    case SidebarModel::Kind::caption:
        m_state.addProject();
        return;
    case SidebarModel::Kind::place:
    case SidebarModel::Kind::favorite:
        m_state.setNav(nav);
        return;
    case SidebarModel::Kind::project:
    case SidebarModel::Kind::group:
    case SidebarModel::Kind::item:
        break;
    }
    if (part == SidebarDelegate::Part::plus) {
        // The plus creates a group and opens its owner, so the new row shows right away.
        newGroup(nav, true);
    } else if (part == SidebarDelegate::Part::more) {
        // The menu opens under the more button's left corner, just as it does for the menu key.
        const auto button = SidebarDelegate::moreButton(m_tree->visualRect(index), index);
        openMenu(nav, m_tree->viewport()->mapToGlobal(button.bottomLeft()));
    } else {
        // A tap opens a closed row and never closes an open one.
        if (kind != SidebarModel::Kind::item)
            m_tree->expandKeys({index.data(SidebarModel::KeyRole).toString()});
        m_state.setNav(nav);
    }
}

QMenu* SidebarView::shownMenu() const {
    return m_menu;
}

// Closing a shown menu first keeps only one open; WA_DeleteOnClose makes each menu delete itself
// once closed. A place with no menu, or one that is gone from the state, leaves m_menu null and
// shows nothing.
void SidebarView::openMenu(const Nav& place, const QPoint& globalPos) {
    if (m_menu)
        m_menu->close();
    m_menu = placeMenu(place);
    if (!m_menu)
        return;
    m_menu->setAttribute(Qt::WA_DeleteOnClose);
    m_menu->popup(globalPos);
}

// Returns null for places missing from the state and for kinds with no menu. noteHere copies
// place, so the action can still navigate there when it fires. The new-note entries are disabled
// while a recording runs.
QMenu* SidebarView::placeMenu(const Nav& place) {
    const bool recording = m_state.recording.isRecording;
    const auto noteHere = [this, place] {
        m_state.setNav(place);
        m_state.startNote(true);
    };
    switch (place.kind) {
    case Nav::Kind::project: {
        if (!m_state.project(place.id))
            return nullptr;
        auto* menu = new QMenu(this);
        menu->addAction(L(QStringLiteral("Nowa grupa")), [this, place] { newGroup(place, false); });
        menu->addAction(L(QStringLiteral("Nowa notatka tutaj")), noteHere)->setEnabled(!recording);
        menu->addAction(L(QStringLiteral("Zmień nazwę…")),
            [this, id = place.id] { rename(RenameTarget::project(id)); });
        menu->addAction(L(QStringLiteral("Ustawienia tematu…")),
            [this, id = place.id] { m_state.editProject(id); });
        menu->addSeparator();
        PlaceEntries::addFavorite(*menu, m_state, place);
        PlaceEntries::addCopyLink(*menu, place);
        addAIModes(*menu, place);
        menu->addSeparator();
        DestructiveAction::mark(*menu->addAction(L(QStringLiteral("Przenieś do Kosza")),
            [this, id = place.id] { m_state.trashProject(id); }));
        menu->addSeparator();
        PlaceEntries::addStats(*menu, m_state, place);
        return menu;
    }
    case Nav::Kind::group: {
        if (!m_state.group(place.id))
            return nullptr;
        auto* menu = new QMenu(this);
        menu->addAction(
            L(QStringLiteral("Nowa podgrupa")), [this, place] { newGroup(place, false); });
        menu->addAction(L(QStringLiteral("Nowa notatka tutaj")), noteHere)->setEnabled(!recording);
        menu->addAction(L(QStringLiteral("Zmień nazwę…")),
            [this, id = place.id] { rename(RenameTarget::group(id)); });
        MoveMenu::addGroupTargets(
            *menu->addMenu(L(QStringLiteral("Przenieś do"))), m_state, place.id);
        PlaceEntries::addFavorite(*menu, m_state, place);
        PlaceEntries::addCopyLink(*menu, place);
        addAIModes(*menu, place);
        menu->addSeparator();
        DestructiveAction::mark(*menu->addAction(L(QStringLiteral("Przenieś do Kosza")),
            [this, id = place.id] { m_state.trashGroup(id); }));
        menu->addSeparator();
        PlaceEntries::addStats(*menu, m_state, place);
        return menu;
    }
    case Nav::Kind::item: {
        const auto item = m_state.item(place.id);
        if (!item)
            return nullptr;
        auto* menu = new QMenu(this);
        ItemMenu::addEntries(*menu, m_state, *item);
        return menu;
    }
    default:
        return nullptr;
    }
}

void SidebarView::addAIModes(QMenu& menu, const Nav& place) {
    auto* modes = menu.addMenu(L(QStringLiteral("Analiza AI")));
    const auto id = place.id;
    // Only a group offers following its owner, which is sent as std::nullopt. The captured group
    // flag then routes each fixed choice to the group setter or the topic setter.
    if (place.kind == Nav::Kind::group) {
        modes->addAction(L(QStringLiteral("Dziedzicz z tematu / grupy nadrzędnej")),
            [this, id] { m_state.setGroupAIMode(std::nullopt, id); });
    }
    const std::pair<const char*, AIMode> choices[] = {
        {"🔒 Wyłączona — tylko lokalnie", AIMode::off},
        {"✦ Claude — analiza w chmurze", AIMode::claude},
    };
    for (const auto& [label, mode] : choices) {
        modes->addAction(
            L(QString::fromUtf8(label)), [this, id, mode, group = place.kind == Nav::Kind::group] {
                if (group)
                    m_state.setGroupAIMode(mode, id);
                else
                    m_state.setAIMode(mode, id);
            });
    }
}

// Works out the topic and, for a group owner, the parent group from the state. An owner of any
// other kind, or a group missing from the state, creates nothing.
void SidebarView::newGroup(const Nav& owner, bool expandOwner) {
    QString projectId;
    std::optional<QString> parentId;
    if (owner.kind == Nav::Kind::project) {
        projectId = owner.id;
    } else if (const auto match = m_state.group(owner.id);
               match && owner.kind == Nav::Kind::group) {
        projectId = match->project.id;
        parentId = owner.id;
    } else {
        return;
    }
    const auto created = m_state.addGroup(projectId, parentId, L(QStringLiteral("Nowa grupa")));
    if (!created)
        return;
    // The owner's key is built the way the tree stores keys: "g:" plus the parent group id, or
    // else "p:" plus the topic id.
    if (expandOwner)
        m_tree->expandKeys(
            {parentId ? QStringLiteral("g:") + *parentId : QStringLiteral("p:") + projectId});
    m_state.setNav(Nav::group(*created));
    // The group is marked fresh so that cancelling its name sheet removes it again.
    m_freshGroup = *created;
    rename(RenameTarget::group(*created));
}

// An unknown id gives an empty name, which the sheet then shows as its starting text.
QString SidebarView::name(const RenameTarget& target) const {
    if (target.kind == RenameTarget::Kind::project) {
        const auto found = m_state.project(target.id);
        return found ? found->name : QString();
    }
    const auto found = m_state.group(target.id);
    return found ? found->group.name : QString();
}

void SidebarView::rename(const RenameTarget& target) {
    if (m_sheet) {
        // Another target replaces the sheet; the one shown is left without an answer.
        m_sheet->disconnect(this);
        m_sheet->deleteLater();
    }
    // The sheet's options come from a callable, with the title naming a group or a topic. Saving
    // renames through the state and then clears the fresh mark, so the group stays.
    const bool group = target.kind == RenameTarget::Kind::group;
    m_sheet = NamePrompt::open(
        m_state,
        [group] {
            return NamePrompt::Options{
                group ? L(QStringLiteral("Nazwa grupy")) : L(QStringLiteral("Nazwa tematu")), {},
                L(QStringLiteral("Nazwa")), L(QStringLiteral("Zapisz")), 360};
        },
        name(target),
        [this, target](const QString& text) {
            if (target.kind == RenameTarget::Kind::group)
                m_state.renameGroup(target.id, text);
            else
                m_state.renameProject(target.id, text);
            closeSheet();
        },
        [this, target] {
            // The naming of a group created a moment ago was cancelled: it goes again.
            if (target.kind == RenameTarget::Kind::group && m_freshGroup == target.id)
                m_state.dissolveGroup(target.id);
            closeSheet();
        },
        this);
}

// Only forgets the fresh group. Saving and cancelling both end here, so after either answer the
// group no longer counts as fresh.
void SidebarView::closeSheet() {
    m_freshGroup.reset();
}
