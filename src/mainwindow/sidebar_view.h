#pragma once

#include <optional>

#include <QPointer>
#include <QWidget>

#include "appstate/nav.h"
#include "look/name_prompt.h"
#include "mainwindow/rename_target.h"
#include "mainwindow/sidebar_delegate.h"

class AppState;
class QMenu;
class SidebarModel;
class SidebarRecordButton;
class SidebarTree;

// The left column of the main window: the product mark, the list of places and topic trees,
// and the record button. Choosing a row shows its page; every other action is an AppState
// operation. It keeps the tree open down to the page shown, owns the place menus of topics,
// groups and items, and asks for names of topics and groups in a rename sheet.
class SidebarView : public QWidget {
    Q_OBJECT
public:
    explicit SidebarView(AppState& state, QWidget* parent = nullptr);
    ~SidebarView() override;

    // The menu of a topic, group or item, built from the state as it is now (caller owns it);
    // null for other places and for places that no longer exist.
    QMenu* placeMenu(const Nav& place);
    // Opens the place's menu at a point of the screen; it stays open while the library changes.
    void openMenu(const Nav& place, const QPoint& globalPos);
    QMenu* shownMenu() const;

    // Creates a group named "Nowa grupa" in the topic (or under the group) of `owner`, shows it
    // and asks for its name; cancelling removes it again. With `expandOwner` the owner's row
    // opens at once.
    void newGroup(const Nav& owner, bool expandOwner);
    void rename(const RenameTarget& target);
    NamePrompt* renameSheet() const { return m_sheet; }
    // The current name of the topic or group; empty once it is gone.
    QString name(const RenameTarget& target) const;

    SidebarModel& model() const { return *m_model; }
    SidebarTree& tree() const { return *m_tree; }
    SidebarRecordButton& recordButton() const { return *m_record; }

private:
    void rowClicked(const QModelIndex& index, SidebarDelegate::Part part);
    void expandPath();
    void addAIModes(QMenu& menu, const Nav& place);
    void closeSheet();

    AppState& m_state;
    SidebarModel* m_model;
    SidebarTree* m_tree;
    SidebarRecordButton* m_record;
    QPointer<QMenu> m_menu;
    QPointer<NamePrompt> m_sheet;
    std::optional<QString> m_freshGroup; // created a moment ago, not yet named
};
