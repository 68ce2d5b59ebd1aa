#include "mainwindow/main_window.h"

#include <algorithm>

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QProcessEnvironment>
#include <QResizeEvent>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWindow>

#include "appstate/app_state.h"
#include "appstate/language_changes.h"
#include "capture/views/recording_bar.h"
#include "itempage/playback_backend.h"
#include "library/localization.h"
#include "look/hover_icon_button.h"
#include "look/theme.h"
#include "look/window_placement.h"
#include "mainwindow/pages/page_stack.h"
#include "mainwindow/project_settings_sheet.h"
#include "mainwindow/sidebar_divider.h"
#include "mainwindow/sidebar_view.h"
#include "platform/x11_frame_changes.h"
#include "platform/x11_windows.h"
#include "processing/account.h"
#include "processing/views/login_view.h"

namespace {

const QString kWidthKey = QStringLiteral("sidebarWidth");
const QString kHiddenKey = QStringLiteral("sidebarHidden");
const QString kSizeKey = QStringLiteral("windowSize");

// A plain area in one colour.
QWidget* filled(const QColor& color, QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setAutoFillBackground(true);
    auto palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    return widget;
}

// The sign-in screen, under the recording bar: a recording started by the hot key while signed
// out stays in sight and can be stopped.
QWidget* signInScreen(AppState& state, Account& account, QWidget* parent) {
    auto* screen = filled(Theme::page(), parent);
    auto* column = new QVBoxLayout(screen);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new RecordingBar(state, screen)); // shown only while recording
    column->addWidget(LoginView::over(account, screen), 1);
    return screen;
}

} // namespace

MainWindow::MainWindow(AppState& state, Account& account, QWidget* parent)
    : QMainWindow(parent)
    , m_state(state)
    , m_account(account)
    , m_screens(new QStackedWidget(this)) {
    const QSettings settings;
    m_sidebarWidth = settings.value(kWidthKey, defaultSidebarWidth).toDouble();
    m_sidebarHidden = settings.value(kHiddenKey, false).toBool();

    setWindowTitle(QStringLiteral("Vessamoor"));
    placeOnScreen();
    setCentralWidget(m_screens);
    buildScreens();

    auto* toggle = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Backslash), this);
    toggle->setContext(Qt::WindowShortcut);
    connect(toggle, &QShortcut::activated, this, &MainWindow::toggleSidebar);

    connect(&m_account, &Account::changed, this, &MainWindow::updatePage);
    // Before the page is chosen again: it is chosen among the new screens.
    LanguageChanges::follow(m_state, this, [this] { buildScreens(); });
    connect(&m_state, &AppState::configChanged, this, &MainWindow::updatePage);
    connect(&m_state, &AppState::editingChanged, this, &MainWindow::followEditing);
    updatePage();
    followEditing();
}

QRect MainWindow::firstGeometry(
    const QRect& available, const std::optional<QSize>& saved, const QMargins& frame) {
    const auto room = available.marginsRemoved(frame).size();
    const bool savedFits = saved && saved->isValid() && saved->width() <= room.width()
        && saved->height() <= room.height();
    const auto size = (savedFits ? *saved : defaultWindowSize)
                          .boundedTo(room)
                          .expandedTo(minimumWindowSize.boundedTo(room));
    QRect framed(QPoint(), size.grownBy(frame));
    framed.moveCenter(available.center());
    return framed.marginsRemoved(frame);
}

void MainWindow::placeOnScreen() {
    const auto stored = QSettings().value(kSizeKey).toSize();
    m_savedSize = stored.isValid() ? std::optional(stored) : std::nullopt;
    // The window manager's frame goes round the window and must fit on the screen as well. A
    // manager too busy to tell it in time, one that starts later or replaces another frames the
    // window anew, and the window is placed again then.
    m_frame = X11Windows::frameExtents(quint32(winId()));
    placeWithin(m_frame.value_or(QMargins()), false);
    connect(new X11FrameChanges(*windowHandle(), this), &X11FrameChanges::changed, this,
        &MainWindow::followFrame);
}

void MainWindow::placeWithin(const QMargins& frame, bool keepPlace) {
    const auto* shown = screen();
    const auto available = shown ? shown->availableGeometry() : QRect(QPoint(), defaultWindowSize);
    // A screen smaller than the minimum lowers the minimum: the window must fit on it.
    setMinimumSize(minimumWindowSize.boundedTo(available.marginsRemoved(frame).size()));
    // The window itself goes there; the manager puts its frame round it.
    setGeometry(keepPlace ? WindowPlacement::keptInside(geometry(), frame, available)
                          : firstGeometry(available, m_savedSize, frame));
}

void MainWindow::followFrame(const QMargins& frame) {
    if (frame == m_frame)
        return;
    // Placed before its frame was known, it takes its first place now; else it stays where the
    // user has it, as far as the free area allows.
    const bool keepPlace = m_frame.has_value();
    m_frame = frame;
    // A maximised or full-screen window is the manager's to place.
    if (!isMaximized() && !isFullScreen())
        placeWithin(frame, keepPlace);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (isVisible() && !isMaximized() && !isFullScreen())
        QSettings().setValue(kSizeKey, size());
}

bool MainWindow::testMode() {
    static const bool testing = [] {
        const auto names = QProcessEnvironment::systemEnvironment().keys();
        return std::any_of(names.cbegin(), names.cend(),
            [](const QString& name) { return name.startsWith(QLatin1String("TWF_")); });
    }();
    return testing;
}

bool MainWindow::showsSignIn() const {
    return m_screens->currentWidget() == m_signIn;
}

SidebarView* MainWindow::sidebar() const {
    return m_sidebar;
}

SidebarDivider* MainWindow::divider() const {
    return m_divider;
}

PageStack* MainWindow::pageStack() const {
    return m_pageStack;
}

HoverIconButton* MainWindow::showSidebarButton() const {
    return m_showSidebar;
}

ProjectSettingsSheet* MainWindow::projectSheet() const {
    return m_projectSheet;
}

void MainWindow::setTopBar(TopBarFactory factory) {
    m_topBarFactory = std::move(factory);
    placeTopBar();
}

void MainWindow::setSidebarHidden(bool hidden) {
    if (m_sidebarHidden == hidden)
        return;
    m_sidebarHidden = hidden;
    QSettings().setValue(kHiddenKey, hidden);
    applySidebar();
}

void MainWindow::setSidebarWidth(double width) {
    if (m_sidebarWidth == width)
        return;
    m_sidebarWidth = width;
    QSettings().setValue(kWidthKey, width);
    applySidebar();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_content && event->type() == QEvent::Resize)
        placeDivider();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Ready before the first recording page asks for a player; after the first load, so that
    // loading plugins on the other thread never holds up the GUI thread's own while it fills
    // the lists.
    if (m_state.isLoading())
        connect(
            &m_state, &AppState::loadFinished, this, warmUpMediaPlayback, Qt::SingleShotConnection);
    else
        warmUpMediaPlayback();
}

void MainWindow::buildScreens() {
    delete m_signIn;
    m_signIn = signInScreen(m_state, m_account, m_screens);
    m_screens->addWidget(m_signIn);
    buildContent();
}

void MainWindow::retireContent() {
    QList<QPointer<QDialog>> sheets;
    if (m_content) {
        for (auto* sheet : m_content->findChildren<QDialog*>()) {
            if (sheet->isVisible())
                sheets.append(sheet);
        }
    }
    if (sheets.isEmpty()) {
        delete m_content;
        return;
    }
    // A sheet of its own is open over the window: the content stays, out of sight, until the
    // last such sheet closes, so that the sheets keep what the user typed and their answers reach
    // the views that asked.
    const QPointer<QWidget> old = m_content;
    m_screens->removeWidget(old);
    old->hide();
    old->removeEventFilter(this);
    const auto releaseOnceClosed = [old, sheets] {
        if (old && std::none_of(sheets.cbegin(), sheets.cend(), [](const QPointer<QDialog>& sheet) {
                return sheet && sheet->isVisible();
            }))
            old->deleteLater();
    };
    for (const auto& sheet : sheets) {
        connect(sheet, &QDialog::finished, old, releaseOnceClosed, Qt::QueuedConnection);
        connect(sheet, &QObject::destroyed, old, releaseOnceClosed, Qt::QueuedConnection);
    }
}

void MainWindow::buildContent() {
    retireContent();

    m_content = filled(Theme::page(), m_screens);
    m_content->installEventFilter(this);
    auto* row = new QHBoxLayout(m_content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_sidebar = new SidebarView(m_state, m_content);
    row->addWidget(m_sidebar);
    // The divider's line takes one pixel here; its hit area lies over both neighbours.
    m_gap = new QWidget(m_content);
    m_gap->setFixedWidth(1);
    row->addWidget(m_gap);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_topRow = new QHBoxLayout;
    m_topRow->setContentsMargins(0, 0, 0, 0);
    m_topRow->setSpacing(0);
    m_showSidebar = new HoverIconButton(
        QStringLiteral("sidebar.left"), L(QStringLiteral("Pokaż panel (Ctrl+\\)")), false, 28,
        [this] { setSidebarHidden(false); }, m_content);
    m_topRow->addWidget(m_showSidebar, 0, Qt::AlignVCenter);
    m_topRow->addStretch(); // keeps the button at the left while no top bar is placed
    column->addLayout(m_topRow);
    auto* line = filled(Theme::line(), m_content);
    line->setFixedHeight(1);
    column->addWidget(line);
    column->addWidget(new RecordingBar(m_state, m_content)); // shown only while recording
    m_pageStack = new PageStack(m_state, PageStack::standardPages(), m_content);
    column->addWidget(m_pageStack, 1);
    row->addLayout(column, 1);

    m_divider = new SidebarDivider(m_content);
    connect(m_divider, &SidebarDivider::widthDragged, this, &MainWindow::setSidebarWidth);
    connect(
        m_divider, &SidebarDivider::collapseRequested, this, [this] { setSidebarHidden(true); });

    m_screens->insertWidget(0, m_content);
    placeTopBar();
    applySidebar();
}

void MainWindow::placeTopBar() {
    delete m_topBar;
    if (!m_topBarFactory || !m_topRow)
        return;
    m_topBar = m_topBarFactory(m_state);
    m_topRow->insertWidget(1, m_topBar, 1);
}

void MainWindow::applySidebar() {
    m_sidebar->setVisible(!m_sidebarHidden);
    m_divider->setVisible(!m_sidebarHidden);
    m_gap->setVisible(!m_sidebarHidden);
    m_showSidebar->setVisible(m_sidebarHidden);
    m_topRow->setContentsMargins(m_sidebarHidden ? 8 : 0, 0, 0, 0);
    m_sidebar->setFixedWidth(qRound(m_sidebarWidth));
    m_divider->setSidebarWidth(m_sidebarWidth);
    // Sidebar, divider and page move together.
    m_content->layout()->activate();
    placeDivider();
}

void MainWindow::placeDivider() {
    if (!m_divider || !m_content)
        return;
    const int lineX = qRound(m_sidebarWidth);
    m_divider->setGeometry(
        lineX - SidebarDivider::hitWidth / 2, 0, SidebarDivider::hitWidth, m_content->height());
    m_divider->raise();
}

void MainWindow::followEditing() {
    const auto& wanted = m_state.editing.project;
    if (m_projectSheet && (!wanted || m_projectSheet->projectId() != wanted->projectId))
        std::exchange(m_projectSheet, nullptr)->close();
    if (!wanted || m_projectSheet)
        return;
    // Over the window it was asked from, which it gives the keyboard back to.
    const auto* asker = qobject_cast<QWidget*>(wanted->over.data());
    m_projectSheet = new ProjectSettingsSheet(m_state, *wanted, asker ? asker->window() : this);
    m_projectSheet->setAttribute(Qt::WA_DeleteOnClose);
    m_projectSheet->open();
}

void MainWindow::updatePage() {
    const bool signIn
        = !m_account.token() && m_state.config.onboarded.value_or(false) && !testMode();
    m_screens->setCurrentWidget(signIn ? m_signIn.data() : m_content.data());
}
