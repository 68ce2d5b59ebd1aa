#pragma once

#include <QList>

// The live input level of a recording, sampled every 0.1 s, with a short history for the
// live waveform (five values a second).
namespace LevelMeter {

inline constexpr int historyLimit = 400;

// Average power in dBFS to 0…1: −50 dBFS and below give 0, 0 dBFS and above give 1.
float fromPower(float dBFS);

// One tick: returns the level, the louder of the microphone and the system audio (0…1), and
// appends it to the history on every second tick, starting with the second.
float tick(float micPowerDb, float systemLevel, int& tickCount, QList<float>& history);

} // namespace LevelMeter
