#pragma once

class QWidget;

// Brings the layouts inside a shown widget up to date at once. A change deep inside (a text
// that takes another line, a section shown) reaches the layouts above it one posted request at
// a time, a turn of the event loop each, and a frame painted meanwhile shows the content half
// laid out; sizes read meanwhile (a height for a width) are those from before the change. Here
// the pending requests are handled now, innermost first, as often as handling them asks anew.
void settleLayouts(QWidget& root);
