#pragma once

#include <QString>

class AppState;
class QWidget;
struct ItemFolder;

namespace SpeakerName {

// The "Nazwa mówcy" alert for a label, opening on the name `shown` now: "Zapisz" stores the name
// through AppState, which tells the views that show the item; "Anuluj" changes nothing. It speaks
// the interface language, also after a change while it is open.
void ask(AppState& state, QWidget* parent, const ItemFolder& item, const QString& label,
    const QString& shown);

} // namespace SpeakerName
