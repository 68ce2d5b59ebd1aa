#include "app/views/error_dialog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QWidget>

#include "appstate/app_state.h"
#include "library/localization.h"

namespace {

void presentError(const QString& message, const std::optional<QString>& settingsURL) {
    if (auto* window = QApplication::activeWindow() ? QApplication::activeWindow()
                                                    : QApplication::topLevelWidgets().value(0)) {
        window->show();
        window->raise();
        window->activateWindow();
    }
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Vessamoor"), QStringLiteral("Vessamoor"));
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(message);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    QPushButton* openSettings = nullptr;
    if (settingsURL)
        openSettings
            = box.addButton(L(QStringLiteral("Otwórz Ustawienia")), QMessageBox::ActionRole);
    box.exec();
    if (openSettings && box.clickedButton() == openSettings) {
        const QUrl url(*settingsURL, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty())
            QDesktopServices::openUrl(url);
    }
}

} // namespace

void installErrorDialog(AppState& state) {
    QObject::connect(&state, &AppState::errorShown, &state, presentError);
}
