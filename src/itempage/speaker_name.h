#pragma once

#include <functional>

#include "library/speakers.h"

class AppState;
class QWidget;

namespace SpeakerName {

// The attribution with the label's display name set to `name` trimmed of spaces (line breaks
// stay); an empty name is stored as it is and shows the label's default again.
Speakers renamed(const Speakers& speakers, const QString& label, const QString& name);

// The "Nazwa mówcy" alert for a label: "Zapisz" stores the name in the item folder's
// speakers.json and hands the saved attribution to `saved`; "Anuluj" changes nothing. It speaks
// the interface language, also after a change while it is open.
void ask(AppState& state, QWidget* parent, const QString& dir, const Speakers& speakers,
    const QString& label, std::function<void(const Speakers&)> saved);

} // namespace SpeakerName
