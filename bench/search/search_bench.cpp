// Local search of the home page over a generated library of 5,000 items, on one core. Prints
// each figure beside its floor or goal and their ratio (at most 1 meets it):
// - the first query, which builds the searchable texts, against the floor of reading their
//   files once;
// - every later query against the goal of 50 ms: one word of no item, one of a few items and
//   one of almost every item searched, which builds a snippet and a result for each.
// Times are the CPU time of the one thread that searches.
#include <sched.h>

#include <cstdio>
#include <functional>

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
constexpr double kLaterQueryGoalMs = 50;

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

// `against` names what the figure is held against: "floor …" or "goal".
void printFigure(const char* what, double ms, const char* against, double againstMs) {
    std::printf("%-60s %9.1f ms   %-30s %7.1f ms   ratio %.2f\n", what, ms, against, againstMs,
        ms / againstMs);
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
    printFigure("first query (builds the searchable texts)", first, "floor: reading the files once",
        readOnce);

    // The home page searches every filed item: the inbox and the trash are not searched.
    const auto searched = state.scopeCount(Nav::home());

    for (const auto& query : {GeneratedLibrary::kRareWord, GeneratedLibrary::kCommonWord,
             GeneratedLibrary::kAbsentWord}) {
        qsizetype hits = 0;
        const auto ms = medianMilliseconds([&] { hits = state.search(query, Nav::home()).size(); });
        const auto label = QStringLiteral("later query \"%1\" (%2 hits of %3 searched)")
                               .arg(query)
                               .arg(hits)
                               .arg(searched);
        printFigure(label.toUtf8().constData(), ms, "goal", kLaterQueryGoalMs);
    }
    return firstHits > 0 ? 0 : 1;
}
