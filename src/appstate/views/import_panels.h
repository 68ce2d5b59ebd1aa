#pragma once

class AppState;
class QWidget;
struct SessionItem;

class QString;

// The open dialogs that hand chosen files to an import, and the folder panel of a topic's
// repository. Each opens in the folder the last choice was made in while it is there, else at
// home.
namespace ImportPanels {

// Asks for material for the current page's place and imports it; nothing without a place.
void importViaPanel(AppState& state, QWidget* parent);

// Asks for images and adds them to the item as screenshots.
void pickScreens(AppState& state, const SessionItem& item, QWidget* parent);

// Asks for a folder; empty when the panel is closed.
QString chooseFolder(QWidget* parent, const QString& caption);

} // namespace ImportPanels
