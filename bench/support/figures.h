#pragma once

#include <optional>

#include <QList>

// How the benchmarks sum up their runs and print their figures.
namespace Figures {

double median(QList<double> values);

// One figure beside its goal and beside the floor, each as a ratio (at most 1 meets a goal):
//   "  reload, nothing changed   12.3 ms (CPU 11.0 ms)   goal   20 ms ×0.62   ×1.40 of floor"
// The processor time and the goal are left out where there are none.
void printRow(const char* what, double ms, std::optional<double> goalMs, double floorMs,
    std::optional<double> cpuMs = std::nullopt);

// Memory beside its goal, as a ratio: "  peak memory   121.4 MB   goal  150 MB ×0.81".
void printMemoryRow(const char* what, double mb, std::optional<double> goalMb);

// The median, best and worst of the runs, then the median as a share of the floor it must stay
// within; returns whether it does.
bool printRunsWithin(const char* what, QList<double> runsMs, double floorMs);

} // namespace Figures
