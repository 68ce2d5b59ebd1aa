#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include <poll.h>

#include <pulse/mainloop-api.h>

// The sound-server library's events (its socket, timers and deferred calls), run by a loop of
// our own on one thread at a time. Unlike the library's own loops it writes to no wake-up pipe
// when an event changes on that thread, which the library does several times for each piece of
// audio it receives; and it can rest, leaving the socket alone for a while, so that the many
// small pieces a server sends gather there and are taken together.
class PulseLoop {
public:
    PulseLoop();
    ~PulseLoop();
    PulseLoop(const PulseLoop&) = delete;
    PulseLoop& operator=(const PulseLoop&) = delete;

    pa_mainloop_api* api() { return &m_api; }

    // Waits up to `timeout` for events (absent: as long as it takes) and handles those that
    // are due. Returns how many were handled: 0 when the wait ended without any.
    int iterate(std::optional<std::chrono::milliseconds> timeout);
    // Waits up to `duration` without looking at the socket; a timer that falls due, deferred
    // work or wake() ends the rest early.
    void rest(std::chrono::milliseconds duration);
    // Ends the current or next wait of iterate() or rest(); callable from any thread.
    void wake();

private:
    struct Api; // the library's view of the loop

    // The wait up to the next timer, no longer than `limit` (absent: no limit).
    std::optional<std::chrono::milliseconds> untilNextTimer(
        std::optional<std::chrono::milliseconds> limit) const;
    // Polls the wake-up descriptor and, when `withIo`, every socket; handles what is ready.
    int wait(std::optional<std::chrono::milliseconds> timeout, bool withIo);
    int runDeferred();
    int runTimers();
    void removeDead();

    pa_mainloop_api m_api;
    int m_wakeFd;
    // Events stay until the end of the pass that removed them, as the library may still name
    // them while it runs.
    std::vector<std::unique_ptr<pa_io_event>> m_ios;
    std::vector<std::unique_ptr<pa_time_event>> m_timers;
    std::vector<std::unique_ptr<pa_defer_event>> m_deferred;
    // Kept from pass to pass: a capture polls more than a thousand times a second.
    std::vector<pollfd> m_pollFds;
    std::vector<pa_io_event*> m_polled;
};
