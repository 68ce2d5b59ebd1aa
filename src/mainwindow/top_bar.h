#pragma once

#include <QList>

#include "appstate/app_state.h"
#include "look/window_drag_area.h"

class ActivityIndicator;
class QAbstractButton;
class QHBoxLayout;
class QMenu;
class QToolButton;

// The bar above every page: where the user is as a clickable breadcrumb, the activity pill and
// the menu of commands that work on any page. Pressing on an empty part of it moves the window.
class TopBar : public WindowDragArea {
    Q_OBJECT
public:
    static constexpr int barHeight = 64;

    explicit TopBar(AppState& state, QWidget* parent = nullptr);

    // The breadcrumb's buttons, first to last.
    QList<QAbstractButton*> crumbs() const;
    ActivityIndicator* activityIndicator() const { return m_activity; }
    // The command menu as it is built when opened.
    QMenu* commandMenu() const { return m_menu; }

signals:
    // "Połączenia…" or "Ustawienia…" was chosen: the settings window is wanted.
    void settingsRequested();

private:
    void showBreadcrumb();
    void addCrumbWidget(QWidget* widget);
    void fillCommandMenu();

    AppState& m_state;
    QHBoxLayout* m_breadcrumb;
    QList<Crumb> m_trail; // as shown
    ActivityIndicator* m_activity;
    QToolButton* m_menuButton;
    QMenu* m_menu;
};
