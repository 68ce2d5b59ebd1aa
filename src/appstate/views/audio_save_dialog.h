#pragma once

class AppState;
class QWidget;
struct SessionItem;

// Asks where to save the item's recording, suggesting its readable name, and saves it there.
// Shows nothing when the item has no recording.
void saveAudioWithDialog(AppState& state, const SessionItem& item, QWidget* parent);
