#include "capture/level_meter.h"

#include <algorithm>

float LevelMeter::fromPower(float dBFS) {
    const auto level = std::min((dBFS + 50.0f) / 50.0f, 1.0f);
    return level >= 0.0f ? level : 0.0f; // also NaN
}

void LevelMeter::tick(float micPowerDb, float systemLevel) {
    m_level = std::max(fromPower(micPowerDb), systemLevel);
    // Every second tick, starting with the second: five values a second.
    if (m_ticks++ % 2 == 1) {
        m_history.append(m_level);
        if (m_history.size() > historyLimit)
            m_history.remove(0, m_history.size() - historyLimit);
    }
}

void LevelMeter::reset() {
    m_level = 0;
    m_history.clear();
    m_ticks = 0;
}
