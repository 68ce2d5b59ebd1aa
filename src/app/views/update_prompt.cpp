#include "app/views/update_prompt.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "app/updater.h"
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
    auto* box = new QMessageBox(m_window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(QStringLiteral("Vessamoor"));
    box->setText(text);
    if (page.isValid()) {
        auto* download = box->addButton(
            L(QStringLiteral("Otwórz stronę pobierania")), QMessageBox::AcceptRole);
        box->addButton(L(QStringLiteral("Później")), QMessageBox::RejectRole);
        connect(box, &QMessageBox::finished, box, [box, download, page] {
            if (box->clickedButton() == download)
                QDesktopServices::openUrl(page);
        });
    } else {
        box->addButton(QMessageBox::Ok);
    }
    box->open();
}
