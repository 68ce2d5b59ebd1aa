#include "support/stall_meter.h"

#include <algorithm>

#include "support/clocks.h"

namespace {

constexpr int kHeartbeatMs = 5;

} // namespace

StallMeter::StallMeter() {
    m_timer.setInterval(kHeartbeatMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        const auto now = Clocks::monotonicMs();
        m_longest = std::max(m_longest, now - m_last - kHeartbeatMs);
        m_last = now;
    });
}

void StallMeter::start() {
    // Counted from here: work that keeps the thread from the first beat is a stall too.
    m_longest = 0;
    m_last = Clocks::monotonicMs();
    m_timer.start();
}

double StallMeter::stop() {
    m_timer.stop();
    return m_longest;
}

double StallMeter::restart() {
    const auto longest = stop();
    start();
    return longest;
}
