#pragma once

#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include "appstate/items_revision.h"
#include "appstate/nav.h"
#include "library/session_item.h"

class AppState;
class AskOrSearch;
class GhostButton;
class ItemListView;
class PageScroll;
class PageTitle;
class QLabel;
class QSortFilterProxyModel;
class QVBoxLayout;
class SectionTitle;
class TodoList;
class TriageList;

// The page of a project, of a group or of the inbox: its title, the AI mode, the tools for
// adding material, the question field, the project's state, the items waiting for analysis,
// the open to-dos, the child groups and the material filed directly here (on the inbox, with a
// card that files each item). Every value follows AppState; the page keeps no state.
class ContainerPage : public QWidget {
    Q_OBJECT
public:
    ContainerPage(AppState& state, const Nav& scope, QWidget* parent = nullptr);

    // What the page shows, derived from AppState.
    QString title() const;
    // The Ask bar's placeholder: "Zapytaj o <name>…".
    QString askPlaceholder() const;
    QList<ItemGroup> childGroups() const;
    // The project the page's place lies in (empty for other pages), and the group it is, if any.
    QString scopeProjectId() const;
    std::optional<QString> scopeGroupId() const;
    // The ids of the items filed into the place itself (not into its groups).
    QSet<QString> directIds() const;
    // Items of the scope (with its groups) waiting for an analysis.
    QList<ItemFolder> waitingItems() const;

    // The text of the waiting-for-analysis banner for that many items.
    static QString waitingText(qsizetype count);

    // Creates a group in the page's place and opens it; nothing when the place is gone.
    void addGroup();
    // Stops the recording in progress, else records into the page's place.
    void toggleRecording();

    PageScroll* scroll() const { return m_scroll; }
    QWidget* stateSection() const { return m_stateSection; }
    TodoList* todoList() const { return m_todos; }
    TriageList* triageList() const { return m_triage; }

private:
    void addHeader(QVBoxLayout* column);
    void addTools(QVBoxLayout* column);
    QWidget* waitingBanner();
    void addTodoSection();
    QWidget* groupsSection();
    QWidget* materialSection();

    void follow();
    // After itemsChanged: only what the change can have touched.
    void followItems();
    void followTitle();
    void followBanner();
    void followGroups();
    void followMaterial();

    AppState& m_state;
    Nav m_scope;
    ItemsRevision m_followed;
    PageScroll* m_scroll;
    PageTitle* m_title = nullptr;
    AskOrSearch* m_ask = nullptr;
    QLabel* m_explanation = nullptr;
    QWidget* m_stateSection = nullptr;
    QWidget* m_banner = nullptr;
    QLabel* m_bannerText = nullptr;
    QList<ItemFolder> m_waiting; // as last shown
    QWidget* m_groups = nullptr;
    SectionTitle* m_groupsTitle = nullptr;
    QVBoxLayout* m_groupRows = nullptr;
    SectionTitle* m_materialTitle = nullptr;
    QLabel* m_emptyLine = nullptr;
    QSortFilterProxyModel* m_material = nullptr;
    ItemListView* m_list = nullptr;
    TodoList* m_todos = nullptr;
    TriageList* m_triage = nullptr;
};
