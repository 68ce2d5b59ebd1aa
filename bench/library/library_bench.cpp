// How the item list loads and reloads over generated libraries of 500, 2,000 and 5,000 items,
// each figure beside its goal and beside the floor: reading each item's session.json and
// output.txt once. Runs in a temporary home.
// Usage: bench_library [runs per figure, default 5] [item counts, default 500,2000,5000]
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

#include <sys/resource.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include "appstate/app_state.h"
#include "library/file_io.h"
#include "library/paths.h"
#include "support/bench_home.h"
#include "support/clocks.h"
#include "support/figures.h"
#include "support/item_folders.h"

namespace {

// The goals are set for 5,000 items.
constexpr double kUnchangedGoalMs = 20;
constexpr double kOneChangedGoalMs = 25;
constexpr double kLongestStallGoalMs = 50;

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray resultJson(int index) {
    QByteArray lines;
    for (int line = 0; line < 40; ++line)
        lines
            += QStringLiteral(R"(%1{"time":"%2:%3","text":"Linia %4 rozmowy o zmianach w widoku"})")
                   .arg(line ? QStringLiteral(",") : QString())
                   .arg(line / 6)
                   .arg(line * 10 % 60, 2, 10, QLatin1Char('0'))
                   .arg(line)
                   .toUtf8();
    QByteArray requests;
    for (int cr = 0; cr < 3; ++cr)
        requests
            += QStringLiteral(R"(%1{"id":"cr%2","title":"Zmiana %2","what":"Przesunąć przycisk)"
                              R"( zapisu","why":"Użytkownicy go nie widzą","priority":"high"})")
                   .arg(cr ? QStringLiteral(",") : QString())
                   .arg(cr)
                   .toUtf8();
    return QStringLiteral(R"({"title":"Wynik %1","summary":"%2","keyPoints":["a","b","c"],)")
               .arg(index)
               .arg(QString(400, u's'))
               .toUtf8()
        + R"("changeRequests":[)" + requests + R"(],"transcript":[)" + lines + "]}";
}

// A library of `count` items of mixed kinds and states, a few of them trashed.
void generate(int count) {
    const QString root = Paths::sessions();
    QDir(root).removeRecursively();
    const auto start = QDateTime(QDate(2025, 1, 1), QTime(8, 0), Qt::UTC);
    static const char* kinds[] = {"note", "email", "text", "file", "import"};
    for (int i = 0; i < count; ++i) {
        const auto id = QStringLiteral("2025-01-01-%1").arg(i, 5, 10, QLatin1Char('0'));
        const auto dir = root + u'/' + id;
        QDir().mkpath(dir);
        writeFile(dir + QStringLiteral("/session.json"),
            QStringLiteral(R"({"id":"%1","projectId":"p%2","projectName":"Projekt %2",)"
                           R"("kind":"%3","startedAt":"%4","audioFile":"audio.m4a",)"
                           R"("screens":[],"userNote":"Notatka użytkownika %5"%6})")
                .arg(id)
                .arg(i % 10)
                .arg(QLatin1String(kinds[i % 5]))
                .arg(start.addSecs(-60LL * (i * 7919 % count)).toString(Qt::ISODate))
                .arg(i)
                .arg(i % 50 == 0 ? QStringLiteral(R"(,"trashed":true)") : QString())
                .toUtf8());
        if (i % 10 != 0)
            writeFile(dir + QStringLiteral("/status"), i % 10 == 1 ? "ready" : "done");
        if (i % 3 == 0)
            writeFile(
                dir + QStringLiteral("/output.txt"), "/repo/docs/notes/" + id.toUtf8() + ".md\n");
        if (i % 10 > 1)
            writeFile(dir + QStringLiteral("/result.json"), resultJson(i));
        if (i % 5 == 0)
            writeFile(dir + QStringLiteral("/state.json"), R"({"done":["cr0"]})");
    }
}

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

long peakMemoryMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

void printRow(const char* what, Timing time, std::optional<double> goalMs, Timing floor) {
    Figures::printRow(what, time.wallMs, goalMs, floor.wallMs, time.cpuMs);
}

void benchmark(int count, int runs) {
    generate(count);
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
    std::printf("  %-34s %8ld MB\n\n", "peak memory", peakMemoryMB());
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
