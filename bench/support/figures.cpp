/*
 * Sums up benchmark runs and prints them as aligned rows on standard output, each figure set
 * against an optional goal and a floor as ratios.
 */
#include "support/figures.h"

#include <algorithm>
#include <cstdio>

namespace Figures {

// Takes the list by value, sorts that copy and returns the element at size / 2. For an even count
// this is the upper of the two middle values: {4, 1, 3, 2} sorts to {1, 2, 3, 4} and gives 3. The
// list must not be empty.
double median(QList<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

void printRow(const char* what, double ms, std::optional<double> goalMs, double floorMs,
    std::optional<double> cpuMs) {
    std::printf("  %-34s %8.1f ms", what, ms);
    if (cpuMs)
        std::printf(" (CPU %7.1f ms)", *cpuMs);
    if (goalMs)
        std::printf("   goal %4.0f ms ×%.2f", *goalMs, ms / *goalMs);
    else
        std::printf("   %-16s", "");
    std::printf("   ×%.2f of floor\n", ms / floorMs);
}

void printMemoryRow(const char* what, double mb, std::optional<double> goalMb) {
    std::printf("  %-34s %8.1f MB", what, mb);
    if (goalMb)
        std::printf("   goal %4.0f MB ×%.2f", *goalMb, mb / *goalMb);
    std::printf("\n");
}

bool printRunsWithin(const char* what, QList<double> runsMs, double floorMs) {
    std::ranges::sort(runsMs);
    // The median is taken the same way as in median(); the result counts a median equal to the
    // floor as within.
    const double middle = runsMs[runsMs.size() / 2];
    std::printf("%s: median %.1f ms, best %.1f ms, worst %.1f ms over %lld runs\n", what, middle,
        runsMs.first(), runsMs.last(), static_cast<long long>(runsMs.size()));
    std::printf("floor %.0f ms: median at %.2f of the floor (%s)\n", floorMs, middle / floorMs,
        middle <= floorMs ? "within" : "OVER");
    return middle <= floorMs;
}

} // namespace Figures
