#include "appstate/views/import_panels.h"

#include <QFileDialog>
#include <QMimeDatabase>

#include "appstate/app_state.h"
#include "library/localization.h"

namespace {

// Every name the import takes as a picture.
QString imageFilter() {
    QStringList patterns;
    for (const auto& type : QMimeDatabase().allMimeTypes()) {
        if (type.name().startsWith(QLatin1String("image/")))
            patterns.append(type.globPatterns());
    }
    patterns.removeDuplicates();
    return L(QStringLiteral("Obrazy")) + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

} // namespace

namespace ImportPanels {

void importViaPanel(AppState& state, QWidget* parent) {
    const auto place = state.target(state.nav);
    if (!place)
        return;
    const auto files = QFileDialog::getOpenFileNames(parent,
        L(QStringLiteral("Nagrania, maile (.eml), dokumenty, obrazy — trafią do: {}"),
            {state.pathName(place->projectId, place->groupId)}));
    if (!files.isEmpty())
        state.importFiles(files, place->projectId, place->groupId);
}

void pickScreens(AppState& state, const SessionItem& item, QWidget* parent) {
    const auto files = QFileDialog::getOpenFileNames(parent,
        L(QStringLiteral("Wybierz zrzuty ekranu — Claude dopasuje je do treści")), QString(),
        imageFilter());
    if (!files.isEmpty())
        state.addScreens(files, item);
}

} // namespace ImportPanels
