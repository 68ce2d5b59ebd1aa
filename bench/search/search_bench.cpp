// Local search over a generated library of 5,000 items, on one core. Prints each figure beside
// its floor and their ratio (at most 1 meets it):
// - the first query, which builds the searchable texts, against reading their files once;
// - every later query over the whole library against 50 ms.
// Times are the CPU time of the one thread that searches.
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "app/app_identity.h"
#include "appstate/app_state.h"
#include "generated_library.h"
#include "library/file_io.h"
#include "library/paths.h"

namespace {

constexpr int kItems = 5000;
constexpr int kRuns = 21;
constexpr double kQueryFloorMs = 50;

// CPU time of this thread: what the work costs on its core, also on a machine busy with other
// work (the files are in the page cache, so reading them waits for no disk).
double millisecondsOf(const std::function<void()>& work) {
    const auto now = [] {
        timespec time{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
        return time.tv_sec * 1e3 + time.tv_nsec / 1e6;
    };
    const auto start = now();
    work();
    return now() - start;
}

double medianMilliseconds(const std::function<void()>& work) {
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run)
        times.push_back(millisecondsOf(work));
    std::nth_element(times.begin(), times.begin() + kRuns / 2, times.end());
    return times[kRuns / 2];
}

void printFigure(const char* what, double ms, const char* floorName, double floorMs) {
    std::printf("%-44s %9.1f ms   floor %-28s %9.1f ms   ratio %.2f\n", what, ms, floorName,
        floorMs, ms / floorMs);
}

// Never the real library: a fresh home, no session bus (no keyring prompt), no display.
void isolate(const QString& home) {
    qputenv("HOME", home.toUtf8());
    for (const auto* folder : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(folder, (home + QStringLiteral("/") + QString::fromLatin1(folder)).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (home + QStringLiteral("/run")).toUtf8());
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vessamoor-bench");
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace

int main(int argc, char** argv) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof(one), &one);

    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/vessamoor-bench-XXXXXX"));
    isolate(home.path());
    QDir(home.path()).mkpath(QStringLiteral("run"));
    QFile::setPermissions(home.path() + QStringLiteral("/run"),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QGuiApplication app(argc, argv);
    AppIdentity::apply();

    QDir().mkpath(Paths::sessions());
    const auto folders = GeneratedLibrary::write(Paths::sessions(), kItems);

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
