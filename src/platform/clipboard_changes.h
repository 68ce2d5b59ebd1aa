#pragma once

// How many times the clipboard's contents have changed, whichever program copied: a number to
// compare with one seen earlier. Counting starts with the first call, which needs the GUI
// application to exist; the count only grows while the event loop runs.
namespace ClipboardChanges {

int count();

} // namespace ClipboardChanges
