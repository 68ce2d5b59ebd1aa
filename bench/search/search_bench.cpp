// Local search over a generated library of 5,000 items, on one core. Prints each figure beside
// its floor and their ratio (at most 1 meets it):
// - the first query, which builds the searchable texts, against reading their files once;
// - every later query over the whole library against 50 ms.
// Times are the CPU time of the one thread that searches.
#include <sched.h>

#include <cstdio>
#include <functional>

#include <QDir>
#include <QGuiApplication>

#include "app/app_identity.h"
#include "appstate/app_state.h"
#include "library/file_io.h"
#include "library/paths.h"
#include "support/bench_home.h"
#include "support/clocks.h"
#include "support/figures.h"
#include "support/generated_library.h"

namespace {

constexpr int kItems = 5000;
constexpr int kRuns = 21;
constexpr double kQueryFloorMs = 50;

// CPU time of this thread: what the work costs on its core, also on a machine busy with other
// work (the files are in the page cache, so reading them waits for no disk).
double millisecondsOf(const std::function<void()>& work) {
    const auto start = Clocks::threadCpuMs();
    work();
    return Clocks::threadCpuMs() - start;
}

double medianMilliseconds(const std::function<void()>& work) {
    QList<double> times;
    for (int run = 0; run < kRuns; ++run)
        times.append(millisecondsOf(work));
    return Figures::median(times);
}

void printFigure(const char* what, double ms, const char* floorName, double floorMs) {
    std::printf("%-44s %9.1f ms   floor %-28s %9.1f ms   ratio %.2f\n", what, ms, floorName,
        floorMs, ms / floorMs);
}

} // namespace

int main(int argc, char** argv) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof(one), &one);

    const BenchHome home;
    QGuiApplication app(argc, argv);
    AppIdentity::apply();

    const auto folders = GeneratedLibrary::write(kItems);

    // The floor of the first query: the files its texts come from, read and decoded once.
    qsizetype characters = 0;
    const auto readOnce = millisecondsOf([&] {
        for (const auto& folder : folders) {
            characters += FileIO::readTextInItem(folder, QStringLiteral("transcript.srt"))
                              .value_or(QString())
                              .size();
            FileIO::readTextInItem(folder, QStringLiteral("body.txt"));
            FileIO::readTextInItem(folder, QStringLiteral("text.txt"));
        }
    });

    AppState state;
    std::printf("library: %lld items, %.1f million characters of transcripts\n",
        static_cast<long long>(state.sessions.size()), characters / 1e6);

    qsizetype firstHits = 0;
    const auto first = millisecondsOf(
        [&] { firstHits = state.search(GeneratedLibrary::kRareWord, Nav::home()).size(); });
    printFigure(
        "first query (builds the searchable texts)", first, "reading the files once", readOnce);

    for (const auto& query : {GeneratedLibrary::kRareWord, GeneratedLibrary::kCommonWord,
             GeneratedLibrary::kAbsentWord}) {
        qsizetype hits = 0;
        const auto ms = medianMilliseconds([&] { hits = state.search(query, Nav::home()).size(); });
        const auto label = QStringLiteral("later query \"%1\" (%2 hits)").arg(query).arg(hits);
        printFigure(label.toUtf8().constData(), ms, "50 ms", kQueryFloorMs);
    }
    return firstHits > 0 ? 0 : 1;
}
