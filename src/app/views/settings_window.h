#pragma once

#include <QWidget>

#include "app/views/settings_pages.h"

class QShortcut;
class QTabWidget;

// The settings window: one tab per settings page, 760 × 560. It owns no setting: every page
// writes into the one AppState at once, so closing the window loses nothing. One window per
// process; opening it again brings the open one to the front.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    // Shows the window (created on first use) and brings it to the front.
    static SettingsWindow* open(AppState& state, Account& account);

    SettingsWindow(AppState& state, Account& account, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return m_tabs; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTabs();
    // In the interface language as it is now.
    void rebuildTabs();

    SettingsContext m_context;
    QTabWidget* m_tabs;
    QShortcut* m_closeKeys = nullptr;
};
