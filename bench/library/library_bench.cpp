// How the item list loads and reloads over generated libraries of 500, 2,000 and 5,000 items,
// each figure beside its goal and beside the floor: reading each item's session.json and
// output.txt once. Runs in a temporary home.
// Usage: bench_library [runs per figure, default 5] [item counts, default 500,2000,5000]
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

#include <QGuiApplication>

#include "appstate/app_state.h"
#include "library/file_io.h"
#include "library/paths.h"
#include "support/bench_home.h"
#include "support/clocks.h"
#include "support/figures.h"
#include "support/generated_library.h"
#include "support/item_folders.h"
#include "support/memory.h"

namespace {

// The goals are set for 5,000 items.
constexpr double kUnchangedGoalMs = 20;
constexpr double kOneChangedGoalMs = 25;
constexpr double kLongestStallGoalMs = 50;

// Wall-clock time, and the processor time of all the process's threads.
struct Timing {
    double wallMs = 0;
    double cpuMs = 0;
};

Timing timed(const std::function<void()>& work) {
    const auto cpuBefore = Clocks::processCpuMs();
    const auto wallBefore = Clocks::monotonicMs();
    work();
    return {Clocks::monotonicMs() - wallBefore, Clocks::processCpuMs() - cpuBefore};
}

Timing median(const QList<Timing>& timings) {
    QList<double> wall, cpu;
    for (const auto& timing : timings) {
        wall.append(timing.wallMs);
        cpu.append(timing.cpuMs);
    }
    return {Figures::median(wall), Figures::median(cpu)};
}

Timing longest(const QList<Timing>& timings) {
    return *std::ranges::max_element(timings, {}, &Timing::wallMs);
}

QList<Timing> repeat(int runs, const std::function<Timing(int run)>& measure) {
    QList<Timing> values;
    for (int run = 0; run < runs; ++run)
        values.append(measure(run));
    return values;
}

void printRow(const char* what, Timing time, std::optional<double> goalMs, Timing floor) {
    Figures::printRow(what, time.wallMs, goalMs, floor.wallMs, time.cpuMs);
}

void benchmark(int count, int runs) {
    GeneratedLibrary::write(count);
    ItemFolders::letAge();

    const auto floor
        = median(repeat(runs, [](int) { return timed(ItemFolders::readListingFloor); }));
    const auto first = repeat(runs, [](int) { return timed([] { AppState state; }); });

    AppState state;
    if (state.sessions.size() + state.trashedItems.size() != count)
        qFatal("loaded %lld items of %d",
            qlonglong(state.sessions.size() + state.trashedItems.size()), count);
    const auto unchanged
        = repeat(runs * 4, [&](int) { return timed([&] { state.reloadSessions(); }); });
    // As while processing runs: one item's status changes between two reloads.
    const auto oneChanged = repeat(runs * 4, [&](int run) {
        const auto dir = state.sessions[run * 37 % state.sessions.size()].dir;
        FileIO::writeAtomically(dir + QStringLiteral("/status"), run % 2 ? "done" : "analyzing");
        return timed([&] { state.reloadSessions(); });
    });
    const auto slowest = longest(unchanged + oneChanged);

    std::printf("%d items (median of %d runs; goals are set for 5,000 items)\n", count, runs);
    printRow("floor: session.json + output.txt", floor, std::nullopt, floor);
    printRow("whole library read (AppState made)", median(first), std::nullopt, floor);
    printRow("reload, nothing changed", median(unchanged), kUnchangedGoalMs, floor);
    printRow("reload, one item changed", median(oneChanged), kOneChangedGoalMs, floor);
    printRow("longest reload", slowest, kLongestStallGoalMs, floor);
    Figures::printMemoryRow("peak memory", Memory::peakMB(), std::nullopt);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    const BenchHome home;
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const auto counts = QString::fromLocal8Bit(argc > 2 ? argv[2] : "500,2000,5000").split(u',');
    for (const auto& count : counts)
        benchmark(count.toInt(), runs);
    return 0;
}
