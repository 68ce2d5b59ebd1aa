/*
 * Turns the three outcomes an Updater reports (a version found, being up to date, a failed check)
 * into a dialog over the window. Each signal goes through show, which adds a second button and a
 * browser hand-off only when the download page URL is valid.
 */
#include "app/views/update_prompt.h"

#include <QDesktopServices>
#include <QUrl>

#include "app/updater.h"
#include "app/views/error_dialog.h"
#include "library/localization.h"

UpdatePrompt::UpdatePrompt(Updater& updater, QWidget* window)
    : QObject(window)
    , m_window(window) {
    connect(
        &updater, &Updater::updateFound, this, [this](const QString& version, const QUrl& page) {
            show(L(QStringLiteral("Dostępna jest nowa wersja Vessamoor: {}."), {version}), page);
        });
    connect(&updater, &Updater::upToDate, this,
        [this] { show(L(QStringLiteral("Masz najnowszą wersję Vessamoor."))); });
    connect(&updater, &Updater::checkFailed, this, [this](const QString& message) {
        show(L(QStringLiteral("Nie udało się sprawdzić aktualizacji: {}"), {message}));
    });
}

void UpdatePrompt::show(const QString& text, const QUrl& page) {
    // The up-to-date and failed cases pass the default empty QUrl, which is invalid, so they get
    // the single-button dialog with nothing to open.
    auto* box = page.isValid()
        ? new ErrorDialog(text, L(QStringLiteral("Otwórz stronę pobierania")),
            L(QStringLiteral("Później")), m_window)
        : new ErrorDialog(text, QString(), m_window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (page.isValid())
        connect(box, &QDialog::accepted, box, [page] { QDesktopServices::openUrl(page); });
    box->open();
}
