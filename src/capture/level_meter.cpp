/*
 * Turns microphone power and system level into one 0…1 meter value, appending every second value
 * to a history capped at historyLimit by dropping the oldest.
 */
#include "capture/level_meter.h"

#include <algorithm>

namespace LevelMeter {

float fromPower(float dBFS) {
    // For example, −20 dBFS gives 30 / 50 = 0.6.
    const auto level = std::min((dBFS + 50.0f) / 50.0f, 1.0f);
    return level >= 0.0f ? level : 0.0f; // also NaN
}

float tick(float micPowerDb, float systemLevel, int& tickCount, QList<float>& history) {
    const auto level = std::max(fromPower(micPowerDb), systemLevel);
    if (tickCount++ % 2 == 1) {
        history.append(level);
        if (history.size() > historyLimit)
            history.remove(0, history.size() - historyLimit);
    }
    return level;
}

} // namespace LevelMeter
