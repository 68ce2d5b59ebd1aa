#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <sys/time.h>
#include <unistd.h>

#include "platform/pulse_loop.h"

using namespace std::chrono_literals;

namespace {

// A pipe whose read end the loop watches, as it watches the sound server's socket.
struct WatchedPipe {
    int fds[2] = {-1, -1};
    int calls = 0;
    pa_io_event* event = nullptr;

    explicit WatchedPipe(PulseLoop& loop) {
        EXPECT_EQ(pipe(fds), 0);
        event = loop.api()->io_new(
            loop.api(), fds[0], PA_IO_EVENT_INPUT,
            [](pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t flags, void* data) {
                auto* self = static_cast<WatchedPipe*>(data);
                ++self->calls;
                EXPECT_TRUE(flags & PA_IO_EVENT_INPUT);
                char byte;
                EXPECT_EQ(read(fd, &byte, 1), 1);
            },
            this);
    }
    ~WatchedPipe() {
        close(fds[0]);
        close(fds[1]);
    }
    void send() { EXPECT_EQ(write(fds[1], "x", 1), 1); }
};

} // namespace

// What gathered while the loop rested is taken by the next pass, one read per pass.
TEST(PulseLoop, RestLeavesTheSocketAloneUntilTheNextPass) {
    PulseLoop loop;
    WatchedPipe pipe(loop);
    pipe.send();
    pipe.send();
    loop.rest(0ms);
    EXPECT_EQ(pipe.calls, 0) << "a rest never reads";
    EXPECT_EQ(loop.iterate(0ms), 1);
    EXPECT_EQ(loop.iterate(0ms), 1);
    EXPECT_EQ(loop.iterate(0ms), 0) << "nothing left";
    EXPECT_EQ(pipe.calls, 2);

    loop.api()->io_free(pipe.event);
    pipe.send();
    EXPECT_EQ(loop.iterate(0ms), 0) << "a removed event is not watched";
}

// A stop from another thread must end a wait that nothing else would end.
TEST(PulseLoop, WakeEndsAWaitFromAnotherThread) {
    PulseLoop loop;
    std::thread waker([&] { loop.wake(); });
    EXPECT_EQ(loop.iterate(std::nullopt), 0);
    waker.join();
    std::thread restWaker([&] { loop.wake(); });
    loop.rest(24h);
    restWaker.join();
}

// Deferred work runs before any wait; a due timer runs once; removed events are told.
TEST(PulseLoop, RunsDeferredWorkAndDueTimersAndTellsRemovedEvents) {
    PulseLoop loop;
    auto* api = loop.api();
    struct Counts {
        int deferred = 0;
        int timer = 0;
        int destroyed = 0;
    } counts;

    auto* deferred = api->defer_new(
        api,
        [](pa_mainloop_api* api, pa_defer_event* event, void* data) {
            ++static_cast<Counts*>(data)->deferred;
            api->defer_enable(event, 0);
        },
        &counts);
    api->defer_set_destroy(deferred, [](pa_mainloop_api*, pa_defer_event*, void* data) {
        ++static_cast<Counts*>(data)->destroyed;
    });
    timeval now{};
    gettimeofday(&now, nullptr);
    auto* timer = api->time_new(
        api, &now,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* data) {
            ++static_cast<Counts*>(data)->timer;
        },
        &counts);

    loop.rest(24h); // deferred work waits: no rest at all
    EXPECT_EQ(loop.iterate(std::nullopt), 1);
    EXPECT_EQ(counts.deferred, 1);
    EXPECT_EQ(counts.timer, 0) << "deferred work first";
    EXPECT_EQ(loop.iterate(std::nullopt), 1) << "the due timer ends the wait at once";
    EXPECT_EQ(counts.timer, 1);
    EXPECT_EQ(loop.iterate(0ms), 0) << "a timer runs once";

    api->time_restart(timer, &now);
    api->time_restart(timer, nullptr);
    EXPECT_EQ(loop.iterate(0ms), 0) << "a timer cleared before it ran";

    api->defer_free(deferred);
    EXPECT_EQ(counts.destroyed, 0) << "told at the end of the pass";
    loop.iterate(0ms);
    EXPECT_EQ(counts.destroyed, 1);
    api->time_free(timer);
}
