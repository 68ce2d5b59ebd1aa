/*
 * Builds the application's themed modal message box and routes AppState's error signal into it.
 * Both constructors go through build(), which lays out the mark, the message and the default
 * button; addSecondButton() then places the extra button to the left of the default one.
 * presentError() handles each error: it logs instead during a quit, drops a message that is
 * already on screen, brings a window forward and runs the box modally. When the action button was
 * chosen it hands the link to openSettings(), which may report a fallback error through
 * presentError() in turn.
 */
#include "app/views/error_dialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScopeGuard>
#include <QSet>
#include <QUrl>
#include <QVBoxLayout>

#include "app/app_quit.h"
#include "appstate/app_state.h"
#include "library/localization.h"
#include "look/ghost_button.h"
#include "look/plain_text.h"
#include "look/sheet_frame.h"
#include "look/theme.h"
#include "look/vessamoor_mark.h"
#include "look/window_placement.h"
#include "platform/system_settings.h"

ErrorDialog::ErrorDialog(const QString& message, const QString& actionTitle, QWidget* parent)
    : QDialog(parent) {
    build(message, QStringLiteral("OK"));
    // With an empty title m_action stays null and the box has only its default button.
    if (!actionTitle.isEmpty()) {
        m_action = new GhostButton(actionTitle, QString(), false, [this] {
            // Set before accept() so handlers of accepted() already read true.
            m_actionChosen = true;
            accept();
        });
        addSecondButton(m_action);
    }
}

ErrorDialog::ErrorDialog(
    const QString& message, const QString& confirm, const QString& dismiss, QWidget* parent)
    : QDialog(parent) {
    build(message, confirm);
    addSecondButton(new GhostButton(dismiss, QString(), false, [this] { reject(); }));
}

void ErrorDialog::build(const QString& message, const QString& defaultTitle) {
    setWindowTitle(QStringLiteral("Vessamoor"));
    setModal(true);
    SheetFrame::apply(*this);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 24, 24, 20);
    row->setSpacing(16);
    // The dialog takes exactly its layout's size, so the message's fixed 380 px width sets the
    // box's width.
    row->setSizeConstraint(QLayout::SetFixedSize);
    row->addWidget(new VessamoorMark(28), 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(20);
    m_message = plainLabel(message, Theme::text(15), Theme::ink(), true);
    m_message->setFixedWidth(380);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_message);

    m_buttons = new QHBoxLayout;
    m_buttons->setSpacing(8);
    m_buttons->addStretch();
    m_ok = new GhostButton(defaultTitle, QString(), true, [this] { accept(); });
    m_buttons->addWidget(m_ok);
    column->addLayout(m_buttons);
    row->addLayout(column);
    m_ok->setFocus();
}

void ErrorDialog::addSecondButton(GhostButton* button) {
    // Inserting at the default button's index pushes that button one place right; the stretch
    // stays first, so the buttons keep to the right edge with the default one last.
    m_buttons->insertWidget(m_buttons->indexOf(m_ok), button);
}

void ErrorDialog::keyPressEvent(QKeyEvent* event) {
    // Return takes the default answer, as in every message box.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A Return that reaches the dialog answers with the default button: actionChosen stays
        // false.
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

namespace {

// Declared ahead because openSettings() reports its fallback through presentError(), which itself
// calls openSettings().
void presentError(const QString& message, const std::optional<QString>& settingsURL);

void openSettings(const QString& link) {
    const QUrl url(link, QUrl::StrictMode);
    // A link that fails strict parsing or has no scheme is dropped without a message.
    if (!url.isValid() || url.scheme().isEmpty())
        return;
    // Links that are not settings links go to the desktop's default handler for their scheme.
    if (!SystemSettings::isSettingsLink(url)) {
        QDesktopServices::openUrl(url);
        return;
    }
    if (!SystemSettings::open(url))
        presentError(L(QStringLiteral("Nie znaleziono programu z ustawieniami dźwięku. Zainstaluj "
                                      "pavucontrol (sudo apt install pavucontrol) albo otwórz "
                                      "ustawienia dźwięku swojego pulpitu i wybierz tam mikrofon "
                                      "jako wejście.")),
            std::nullopt);
}

void presentError(const QString& message, const std::optional<QString>& settingsURL) {
    // A message shown now would keep the process alive until clicked, after its windows are
    // gone: a save that fails as the windows close is logged instead.
    if (AppQuit::underway()) {
        qWarning("While quitting: %s", qUtf8Printable(message));
        return;
    }
    // Asked for again while it is on screen (a field whose save failed saves once more as the
    // message takes its focus), a message is not shown over itself.
    static QSet<QString> onScreen;
    if (onScreen.contains(message))
        return;
    onScreen.insert(message);
    // Removes the entry whenever this call returns, so the same message can be shown again once
    // answered.
    const auto answered = qScopeGuard([&message] { onScreen.remove(message); });
    // With no active window the main window is used; when that is null too, the box opens without
    // a parent.
    auto* window = QApplication::activeWindow() ? QApplication::activeWindow()
                                                : WindowPlacement::mainWindow();
    if (window) {
        window->show();
        window->raise();
        window->activateWindow();
    }
    ErrorDialog box(
        message, settingsURL ? L(QStringLiteral("Otwórz Ustawienia")) : QString(), window);
    // exec() runs a nested event loop, so this call returns only once the box is answered.
    box.exec();
    // An action can have been chosen only when a button was made, which needs settingsURL, so
    // dereferencing it here holds.
    if (box.actionChosen())
        openSettings(*settingsURL);
}

} // namespace

void installErrorDialog(AppState& state) {
    // With state as context the connection ends when the state is destroyed.
    QObject::connect(&state, &AppState::errorShown, &state, presentError);
}
