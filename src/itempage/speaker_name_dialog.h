#pragma once

#include <optional>

#include <QString>

class QWidget;

// Asks for the display name of one speaker of a recording ("Nazwa mówcy"), starting from the
// stored name. The name the user saved, spaces trimmed from both ends; absent when cancelled.
std::optional<QString> askSpeakerName(const QString& storedName, QWidget* parent);
