#pragma once

#include <functional>
#include <optional>

#include <QMainWindow>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QSize>

class Account;
class AppState;
class HoverIconButton;
class PageStack;
class ProjectSettingsSheet;
class QHBoxLayout;
class QStackedWidget;
class SidebarDivider;
class SidebarView;

// The main window: the sidebar with its divider at the left, and at the right the top bar over
// the page that AppState::nav chooses. The sign-in screen takes the place of the content while
// no server token is stored and the first-run walk-through is done (never in test mode).
// A topic's settings sheet is shown while AppState asks for it.
// The window with its frame fits the screen's free area, and fits it again whenever a window
// manager frames it anew (one started after the window, or replacing another).
// The sidebar's width and visibility are remembered across runs; Ctrl+\ shows and hides it.
// Closing the window does not quit (the menu's quit entry does).
// A change of the interface language rebuilds both screens, the sign-in screen and the content,
// so every text is looked up again; a sheet open over the content stays open, in the new
// language, and the content it belongs to goes once it closes.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Builds the bar shown above the page; called again whenever the content is rebuilt.
    using TopBarFactory = std::function<QWidget*(AppState& state)>;

    static constexpr double defaultSidebarWidth = 290;
    static constexpr QSize defaultWindowSize{1360, 860};
    static constexpr QSize minimumWindowSize{1100, 680};

    // The window's first place, without the window manager's `frame`, on a screen whose free
    // area is `available`: the saved size when it fits there with its frame, else the default
    // size made to fit; never below the minimum where the area allows it; the frame centred in
    // the area.
    static QRect firstGeometry(
        const QRect& available, const std::optional<QSize>& saved, const QMargins& frame = {});

    MainWindow(AppState& state, Account& account, QWidget* parent = nullptr);

    // True while the sign-in screen is shown.
    bool showsSignIn() const;
    // True when the process environment has a variable whose name begins with "TWF_"; decided
    // once per process.
    static bool testMode();

    // Places the top bar, right of the show-sidebar button; replaces the one placed before.
    void setTopBar(TopBarFactory factory);

    bool sidebarHidden() const { return m_sidebarHidden; }
    void setSidebarHidden(bool hidden);
    void toggleSidebar() { setSidebarHidden(!m_sidebarHidden); }
    double sidebarWidth() const { return m_sidebarWidth; }
    void setSidebarWidth(double width);

    // The parts of the current content; rebuilt with it.
    SidebarView* sidebar() const;
    SidebarDivider* divider() const;
    PageStack* pageStack() const;
    QWidget* topBar() const { return m_topBar; }
    HoverIconButton* showSidebarButton() const;
    // The open settings sheet of a topic, if any.
    ProjectSettingsSheet* projectSheet() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeOnScreen();
    // The window with the manager's `frame` round it inside the screen's free area: in its first
    // place, or kept where it is as far as the area allows.
    void placeWithin(const QMargins& frame, bool keepPlace);
    void followFrame(const QMargins& frame);
    void buildScreens();
    // Removes the content before it is built again.
    void retireContent();
    void buildContent();
    void placeTopBar();
    void applySidebar();
    void placeDivider();
    void updatePage();
    void followEditing();

    AppState& m_state;
    Account& m_account;
    QStackedWidget* m_screens;
    QPointer<QWidget> m_signIn;
    QPointer<QWidget> m_content;
    QPointer<SidebarView> m_sidebar;
    QPointer<QWidget> m_gap; // the divider line's place in the row
    QPointer<SidebarDivider> m_divider;
    QPointer<PageStack> m_pageStack;
    QPointer<HoverIconButton> m_showSidebar;
    QPointer<QHBoxLayout> m_topRow;
    QPointer<QWidget> m_topBar;
    TopBarFactory m_topBarFactory;
    QPointer<ProjectSettingsSheet> m_projectSheet;
    double m_sidebarWidth;
    bool m_sidebarHidden;
    std::optional<QSize> m_savedSize; // the size remembered from the last run
    std::optional<QMargins> m_frame; // the frame last placed for; absent while not known
};
