/*
 * Two file-chooser helpers share one remembered starting folder for imports: each opens where
 * PanelFolders last recorded for the import use and records a new folder after a successful
 * choice. importViaPanel sends the chosen files to AppState for the current page's place,
 * pickScreens adds images to an item, and chooseFolder returns a folder for whoever asked. A
 * closed panel gives an empty result and changes neither the remembered folder nor the state.
 */
#include "appstate/views/import_panels.h"

#include <QFileInfo>
#include <QMimeDatabase>

#include "appstate/app_state.h"
#include "library/localization.h"
#include "library/panel_folders.h"
#include "look/file_panel.h"
#include "look/one_line.h"

namespace {

// Every name the import takes as a picture.
QString imageFilter() {
    // Several image MIME types can list the same glob pattern, so patterns are collected from all
    // of them and then deduplicated.
    QStringList patterns;
    for (const auto& type : QMimeDatabase().allMimeTypes()) {
        if (type.name().startsWith(QLatin1String("image/")))
            patterns.append(type.globPatterns());
    }
    patterns.removeDuplicates();
    return L(QStringLiteral("Obrazy")) + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

using PanelFolders::Use;

// Only the first chosen file's folder is remembered; with files from one folder that folder is the
// next start.
QStringList chooseFiles(QWidget* parent, const QString& caption, const QString& filter = {}) {
    const auto files
        = FilePanel::chooseFiles(parent, caption, PanelFolders::start(Use::import), filter);
    if (!files.isEmpty())
        PanelFolders::remember(Use::import, QFileInfo(files.first()).absolutePath());
    return files;
}

} // namespace

namespace ImportPanels {

void importViaPanel(AppState& state, QWidget* parent) {
    // Without a target for the current navigation there is nowhere to import to, so no panel
    // opens.
    const auto place = state.target(state.nav);
    if (!place)
        return;
    const auto files = chooseFiles(parent,
        L(QStringLiteral("Nagrania, maile (.eml), dokumenty, obrazy — trafią do: {}"),
            {OneLine::flattened(state.pathName(place->projectId, place->groupId))}));
    if (!files.isEmpty())
        state.importFiles(files, place->projectId, place->groupId);
}

void pickScreens(AppState& state, const SessionItem& item, QWidget* parent) {
    const auto files = chooseFiles(parent,
        L(QStringLiteral("Wybierz zrzuty ekranu — Claude dopasuje je do treści")), imageFilter());
    if (!files.isEmpty())
        state.addScreens(files, item);
}

QString chooseFolder(QWidget* parent, const QString& caption) {
    const auto folder = FilePanel::chooseFolder(parent, caption, PanelFolders::start(Use::import));
    // Its parent, where its neighbours are: the next topic's repository is likely among them.
    if (!folder.isEmpty())
        PanelFolders::remember(Use::import, QFileInfo(folder).absolutePath());
    return folder;
}

} // namespace ImportPanels
