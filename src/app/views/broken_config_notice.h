#pragma once

class AppState;
class ErrorDialog;
class QWidget;

namespace BrokenConfigNotice {

// When config.json could not be read at start, opens a message over `window` saying so and
// where the file now lies, with "Pokaż w menedżerze plików" to show it there. Returns the open
// message (it deletes itself when closed), or null when the configuration was read.
ErrorDialog* show(const AppState& state, QWidget* window);

} // namespace BrokenConfigNotice
