#include "app/views/settings_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "appstate/app_state.h"
#include "appstate/language_changes.h"
#include "library/localization.h"
#include "look/icons.h"
#include "look/popups.h"
#include "look/settings_page.h"
#include "look/theme.h"
#include "look/window_placement.h"
#include "platform/x11_frame_changes.h"
#include "platform/x11_windows.h"

SettingsWindow* SettingsWindow::open(AppState& state, Account& account) {
    static QPointer<SettingsWindow> window;
    if (!window) {
        window = new SettingsWindow(state, account);
        window->setAttribute(Qt::WA_DeleteOnClose);
        // Over the main window, frame and all inside the screen: left to itself it opens where
        // the manager puts it, or at the screen's corner with none.
        WindowPlacement::centreOverWindowUnder(
            *window, X11Windows::frameExtents(quint32(window->winId())).value_or(QMargins()));
        // A manager that starts later, or replaces another, frames it anew where it stands.
        auto* shown = window.data();
        connect(new X11FrameChanges(*shown->windowHandle(), shown), &X11FrameChanges::changed,
            shown, [shown](const QMargins& frame) {
                if (const auto* screen = shown->screen())
                    shown->setGeometry(WindowPlacement::keptInside(
                        shown->geometry(), frame, screen->availableGeometry()));
            });
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

SettingsWindow::SettingsWindow(AppState& state, Account& account, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_context{state, account}
    , m_tabs(new QTabWidget) {
    setFixedSize(760, 560);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs->setDocumentMode(true);
    m_tabs->setFont(Theme::text(13));
    layout->addWidget(m_tabs);
    buildTabs();
    LanguageChanges::follow(state, this, [this] { rebuildTabs(); });
    // Closed from the keyboard as any secondary window is, also with no manager to close it: with
    // the platform's close keys, Ctrl+F4 where the platform leaves it out, and Escape. A key bound
    // twice would be ambiguous and close nothing.
    auto keys = QKeySequence::keyBindings(QKeySequence::Close);
    for (const auto& key : {QKeySequence(Qt::CTRL | Qt::Key_F4), QKeySequence(Qt::Key_Escape)}) {
        if (!keys.contains(key))
            keys.append(key);
    }
    m_closeKeys = new QShortcut(this);
    m_closeKeys->setKeys(keys);
    connect(m_closeKeys, &QShortcut::activated, this, &QWidget::close);
    // While a list or menu of the window is open the keyboard is the list's, and the shortcut
    // waits: Escape closes the list alone, the close keys close the window at once, the list with
    // it.
    qApp->installEventFilter(this);
}

bool SettingsWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && Popups::openFrom(*this)) {
        const QKeySequence key(static_cast<QKeyEvent*>(event)->keyCombination());
        if (key != QKeySequence(Qt::Key_Escape) && m_closeKeys->keys().contains(key)) {
            event->accept();
            close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsWindow::buildTabs() {
    setWindowTitle(L("Ustawienia"));
    for (const auto& makePage : settingsPages()) {
        auto* page = makePage(m_context);
        m_tabs->addTab(page, Icons::icon(page->symbol(), Theme::ink()), page->title());
    }
}

void SettingsWindow::rebuildTabs() {
    // Rebuilt after the current event: the control that changed the language is still
    // inside its signal. Pages keep nothing of their own but view state.
    QTimer::singleShot(0, this, [this] {
        const int current = m_tabs->currentIndex();
        while (m_tabs->count() > 0) {
            auto* page = m_tabs->widget(0);
            m_tabs->removeTab(0);
            page->deleteLater();
        }
        buildTabs();
        m_tabs->setCurrentIndex(current);
    });
}
