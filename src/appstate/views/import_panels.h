#pragma once

class AppState;
class QWidget;
struct SessionItem;

// The open dialogs that hand chosen files to an import.
namespace ImportPanels {

// Asks for material for the current page's place and imports it; nothing without a place.
void importViaPanel(AppState& state, QWidget* parent);

// Asks for images and adds them to the item as screenshots.
void pickScreens(AppState& state, const SessionItem& item, QWidget* parent);

} // namespace ImportPanels
