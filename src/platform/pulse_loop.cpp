/*
 * Implements the library's pa_mainloop_api on top of poll() and owns every io, timer and deferred
 * event the library creates. The library adds, changes and frees events through the Api
 * trampolines. Freeing only marks an event dead; removeDead() at the end of each pass deletes it
 * and calls its destroy callback. iterate() runs enabled deferred calls and returns if there were
 * any; otherwise it polls the sockets and an eventfd up to the next timer. rest() polls only the
 * eventfd, and wake() writes to it from any thread to end a blocking poll.
 */
#include "platform/pulse_loop.h"

#include <algorithm>
#include <cstdint>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The library's mark on a time of the monotonic clock rather than of the wall clock.
constexpr long kMonotonicMark = 1L << 30;

// A marked time has the mark bit cleared and is read as a time since steady_clock's epoch. A
// wall-clock time becomes a distance from now. For example, time 10.1 s and now 9.9 s give
// 1'000'000 + (100000 - 900000) = 200000 µs ahead. A later change of the wall clock does not move
// an armed timer.
Clock::time_point dueTime(const timeval& time) {
    if (time.tv_usec & kMonotonicMark) {
        const auto usec = std::int64_t(time.tv_sec) * 1'000'000 + (time.tv_usec & ~kMonotonicMark);
        return Clock::time_point(std::chrono::microseconds(usec));
    }
    timeval now{};
    gettimeofday(&now, nullptr);
    const auto ahead = std::int64_t(time.tv_sec - now.tv_sec) * 1'000'000
        + std::int64_t(time.tv_usec - now.tv_usec);
    return Clock::now() + std::chrono::microseconds(ahead);
}

short toPoll(pa_io_event_flags_t events) {
    return short((events & PA_IO_EVENT_INPUT ? POLLIN : 0)
        | (events & PA_IO_EVENT_OUTPUT ? POLLOUT : 0) | (events & PA_IO_EVENT_ERROR ? POLLERR : 0)
        | (events & PA_IO_EVENT_HANGUP ? POLLHUP : 0));
}

// POLLNVAL has no flag of its own in the library, so it is reported as an error.
pa_io_event_flags_t fromPoll(short revents) {
    return pa_io_event_flags_t((revents & POLLIN ? PA_IO_EVENT_INPUT : 0)
        | (revents & POLLOUT ? PA_IO_EVENT_OUTPUT : 0)
        | (revents & (POLLERR | POLLNVAL) ? PA_IO_EVENT_ERROR : 0)
        | (revents & POLLHUP ? PA_IO_EVENT_HANGUP : 0));
}

// Absent becomes -1, which makes poll block until an event. A negative count is clamped to 0,
// which makes poll only look.
int pollTimeout(std::optional<std::chrono::milliseconds> timeout) {
    return timeout ? int(std::max<std::int64_t>(0, timeout->count())) : -1;
}

} // namespace

// The library sees these only as opaque pointers. `dead` marks an event the library has freed but
// that is kept until removeDead().
struct pa_io_event {
    int fd;
    pa_io_event_flags_t events;
    pa_io_event_cb_t callback;
    void* userdata;
    pa_io_event_destroy_cb_t destroy = nullptr;
    bool dead = false;
};

struct pa_time_event {
    std::optional<Clock::time_point> due; // absent: disabled
    timeval time{};
    pa_time_event_cb_t callback;
    void* userdata;
    pa_time_event_destroy_cb_t destroy = nullptr;
    bool dead = false;
};

struct pa_defer_event {
    bool enabled = true;
    pa_defer_event_cb_t callback;
    void* userdata;
    pa_defer_event_destroy_cb_t destroy = nullptr;
    bool dead = false;
};

// Static trampolines for the library. The api's userdata is the PulseLoop, set in the constructor.
struct PulseLoop::Api {
    static PulseLoop& loop(pa_mainloop_api* api) { return *static_cast<PulseLoop*>(api->userdata); }

    static pa_io_event* ioNew(pa_mainloop_api* api, int fd, pa_io_event_flags_t events,
        pa_io_event_cb_t callback, void* userdata) {
        // Each event is held by a unique_ptr, so the pointer handed to the library stays fixed
        // when the vector grows.
        return loop(api).m_ios.emplace_back(new pa_io_event{fd, events, callback, userdata}).get();
    }
    // Only recorded: the next wait() builds its poll set from `events`. No wake-up is needed
    // because the change is made on the loop's own thread.
    static void ioEnable(pa_io_event* io, pa_io_event_flags_t events) { io->events = events; }
    // Only marked. Callbacks skip dead events, and removeDead() deletes them after the pass.
    static void ioFree(pa_io_event* io) { io->dead = true; }
    static void ioSetDestroy(pa_io_event* io, pa_io_event_destroy_cb_t destroy) {
        io->destroy = destroy;
    }

    static pa_time_event* timeNew(
        pa_mainloop_api* api, const timeval* time, pa_time_event_cb_t callback, void* userdata) {
        auto* timer
            = loop(api).m_timers.emplace_back(new pa_time_event{{}, {}, callback, userdata}).get();
        // The timer is created disabled, then armed, or left disabled when `time` is null.
        timeRestart(timer, time);
        return timer;
    }
    // A null time disables the timer. The timeval is kept so that the callback receives the time
    // it asked for.
    static void timeRestart(pa_time_event* timer, const timeval* time) {
        if (time) {
            timer->time = *time;
            timer->due = dueTime(*time);
        } else {
            timer->due.reset();
        }
    }
    static void timeFree(pa_time_event* timer) { timer->dead = true; }
    static void timeSetDestroy(pa_time_event* timer, pa_time_event_destroy_cb_t destroy) {
        timer->destroy = destroy;
    }

    static pa_defer_event* deferNew(
        pa_mainloop_api* api, pa_defer_event_cb_t callback, void* userdata) {
        return loop(api)
            .m_deferred.emplace_back(new pa_defer_event{true, callback, userdata})
            .get();
    }
    static void deferEnable(pa_defer_event* deferred, int enabled) {
        deferred->enabled = enabled != 0;
    }
    static void deferFree(pa_defer_event* deferred) { deferred->dead = true; }
    static void deferSetDestroy(pa_defer_event* deferred, pa_defer_event_destroy_cb_t destroy) {
        deferred->destroy = destroy;
    }

    // Nothing here runs the loop to its end; whoever iterates decides when to stop.
    static void quit(pa_mainloop_api* api, int) { loop(api).wake(); }

    // Forgets the removed events of one kind, then tells their owners.
    template <typename Event>
    static void removeDead(pa_mainloop_api* api, std::vector<std::unique_ptr<Event>>& events) {
        // Most passes free nothing, so this check saves building a vector. Dead events are moved
        // out, and the nulls they leave behind are erased.
        const auto isDead = [](const auto& event) { return event->dead; };
        if (std::none_of(events.begin(), events.end(), isDead))
            return;
        std::vector<std::unique_ptr<Event>> dead;
        for (auto& event : events) {
            if (event->dead)
                dead.push_back(std::move(event));
        }
        std::erase(events, nullptr);
        // Destroy callbacks run from the separate list, so one that adds events cannot disturb the
        // iteration.
        for (const auto& event : dead) {
            if (event->destroy)
                event->destroy(api, event.get(), event->userdata);
        }
    }
};

// The initializer follows pa_mainloop_api's field order: userdata, then the functions. A
// non-blocking eventfd means the write in wake() and the read in wait() never block.
PulseLoop::PulseLoop()
    : m_api{this, Api::ioNew, Api::ioEnable, Api::ioFree, Api::ioSetDestroy, Api::timeNew,
        Api::timeRestart, Api::timeFree, Api::timeSetDestroy, Api::deferNew, Api::deferEnable,
        Api::deferFree, Api::deferSetDestroy, Api::quit}
    , m_wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
}

// Every event is marked dead so that removeDead() calls each destroy callback once before deleting
// it.
PulseLoop::~PulseLoop() {
    for (auto& io : m_ios)
        io->dead = true;
    for (auto& timer : m_timers)
        timer->dead = true;
    for (auto& deferred : m_deferred)
        deferred->dead = true;
    removeDead();
    if (m_wakeFd >= 0)
        close(m_wakeFd);
}

int PulseLoop::iterate(std::optional<std::chrono::milliseconds> timeout) {
    // Deferred work comes first and is never kept waiting behind a poll.
    if (const auto handled = runDeferred(); handled > 0) {
        // Returns without polling; the caller's next call gets to the sockets.
        removeDead();
        return handled;
    }
    return wait(untilNextTimer(timeout), true);
}

// Pending deferred work makes rest() return at once. Otherwise only the eventfd is polled, up to
// the next timer: with a 100 ms duration and a timer due in 30 ms, it waits 30 ms and then runs
// the timer.
void PulseLoop::rest(std::chrono::milliseconds duration) {
    const bool deferredWaits = std::any_of(m_deferred.begin(), m_deferred.end(),
        [](const auto& deferred) { return deferred->enabled && !deferred->dead; });
    if (!deferredWaits)
        wait(untilNextTimer(duration), false);
}

// Adds 1 to the eventfd's counter. Several wakes before one read count as a single wake-up.
void PulseLoop::wake() {
    const std::uint64_t one = 1;
    (void)!write(m_wakeFd, &one, sizeof one);
}

// Takes the earliest live, armed timer. With limit 100 ms and a timer 0.3 ms away, this gives
// min(100, ceil 1) = 1 ms. A timer already past gives 0.
std::optional<std::chrono::milliseconds> PulseLoop::untilNextTimer(
    std::optional<std::chrono::milliseconds> limit) const {
    std::optional<Clock::time_point> next;
    for (const auto& timer : m_timers) {
        if (!timer->dead && timer->due && (!next || *timer->due < *next))
            next = timer->due;
    }
    if (!next)
        return limit;
    // Rounded up, so a timer a fraction of a millisecond away is not polled for in a spin.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - Clock::now());
    const auto untilTimer = std::max(std::chrono::milliseconds(0), wait);
    return limit ? std::min(*limit, untilTimer) : untilTimer;
}

int PulseLoop::wait(std::optional<std::chrono::milliseconds> timeout, bool withIo) {
    // m_pollFds[i] belongs to m_polled[i]. The eventfd goes last, so the indexes stay aligned and
    // back() is the eventfd.
    m_pollFds.clear();
    m_polled.clear();
    if (withIo) {
        for (const auto& io : m_ios) {
            if (!io->dead) {
                m_pollFds.push_back({io->fd, toPoll(io->events), 0});
                m_polled.push_back(io.get());
            }
        }
    }
    // Only a wait that may block needs waking: a look without waiting leaves it out.
    const bool mayBlock = !timeout || timeout->count() > 0;
    if (mayBlock)
        m_pollFds.push_back({m_wakeFd, POLLIN, 0});
    const auto ready = poll(m_pollFds.data(), m_pollFds.size(), pollTimeout(timeout));
    // Timers run after every poll, whether it timed out, failed or found something ready.
    auto handled = runTimers();
    if (ready > 0) {
        // Draining the counter keeps the next blocking wait from returning at once. The check
        // needs mayBlock; otherwise back() would be a socket.
        if (mayBlock && m_pollFds.back().revents) {
            std::uint64_t count = 0;
            (void)!read(m_wakeFd, &count, sizeof count);
        }
        // By index, and with the revents copied: a callback may add events.
        for (size_t i = 0; i < m_polled.size(); ++i) {
            const auto revents = m_pollFds[i].revents;
            auto* io = m_polled[i];
            // Skips a socket event that an earlier callback in this pass has freed.
            if (revents && !io->dead) {
                io->callback(&m_api, io, io->fd, fromPoll(revents), io->userdata);
                ++handled;
            }
        }
    }
    removeDead();
    return handled;
}

int PulseLoop::runDeferred() {
    int handled = 0;
    // By index: a callback may add events, which wait for the next pass.
    for (size_t i = 0, count = m_deferred.size(); i < count; ++i) {
        auto* deferred = m_deferred[i].get();
        if (deferred->enabled && !deferred->dead) {
            deferred->callback(&m_api, deferred, deferred->userdata);
            ++handled;
        }
    }
    return handled;
}

int PulseLoop::runTimers() {
    int handled = 0;
    // The clock is read at most once per pass, and only when some timer is armed.
    std::optional<Clock::time_point> now; // read only when a timer is set
    for (size_t i = 0, count = m_timers.size(); i < count; ++i) {
        auto* timer = m_timers[i].get();
        if (timer->dead || !timer->due)
            continue;
        if (!now)
            now = Clock::now();
        if (*timer->due <= *now) {
            // Timers fire once. `due` is cleared before the callback, so the callback can re-arm
            // the timer through timeRestart.
            timer->due.reset();
            timer->callback(&m_api, timer, &timer->time, timer->userdata);
            ++handled;
        }
    }
    return handled;
}

void PulseLoop::removeDead() {
    Api::removeDead(&m_api, m_ios);
    Api::removeDead(&m_api, m_timers);
    Api::removeDead(&m_api, m_deferred);
}
