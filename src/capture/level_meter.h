#pragma once

#include <QList>

// The live input level of a recording, sampled every 0.1 s, with a short history for the
// live waveform (five values a second).
class LevelMeter {
public:
    static constexpr int historyLimit = 400;

    // Average power in dBFS to 0…1: −50 dBFS and below give 0, 0 dBFS and above give 1.
    static float fromPower(float dBFS);

    // One tick: the level is the louder of the microphone and the system audio (0…1).
    void tick(float micPowerDb, float systemLevel);
    void reset();
    // The level without a running recording.
    void silence() { m_level = 0; }

    float level() const { return m_level; }
    const QList<float>& history() const { return m_history; }
    int ticks() const { return m_ticks; }

private:
    float m_level = 0;
    QList<float> m_history;
    int m_ticks = 0;
};
