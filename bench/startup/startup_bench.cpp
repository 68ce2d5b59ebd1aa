// Start-up of the signed-in application over generated libraries (500, 2,000, 5,000 and 20,000
// items unless told), each figure beside its goal and beside the floor (reading each item's
// session.json and output.txt once). Every run is a fresh process, started the way the
// application starts, in a temporary home:
// - first window: from starting the process until the main window is painted;
// - lists filled: until the first load's items are painted;
// - the longest stall of the GUI thread while the library loads; while the user walks from
//   Home to the inbox, through every topic and group, to the pages of six items (see pageWalk)
//   and back Home, each page shown and painted (and which page stalled longest); and while
//   processing reloads the library (one item's status replaced, then a reload, four times a
//   second for three seconds);
// - the process's peak memory, and between sizes how much it grows per 1,000 items.
// Run under scripts/ci-services, the window shows on its X display (Xvfb, 1600×1000) at the size
// users get; without a display it draws offscreen on a smaller screen.
// Usage: bench_startup [runs per size, default 3] [item counts, default 500,2000,5000,20000]
// With BENCH_EVERY_PAGE=1 in the environment, each run also prints every page's stall.
#include <algorithm>
#include <cstdio>
#include <functional>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include "app/app_identity.h"
#include "appstate/app_state.h"
#include "itempage/playback_backend.h"
#include "library/paths.h"
#include "mainwindow/main_window.h"
#include "mainwindow/top_bar.h"
#include "processing/account.h"
#include "support/bench_home.h"
#include "support/bench_look.h"
#include "support/clocks.h"
#include "support/figures.h"
#include "support/generated_library.h"
#include "support/item_folders.h"
#include "support/memory.h"
#include "support/signed_in_account.h"
#include "support/stall_meter.h"

namespace {

constexpr double kFirstWindowGoalMs = 500;
constexpr double kPeakMemoryGoalMB = 150; // up to 5,000 items; beyond, it grows linearly
constexpr int kLargeLibrary = 5000;
constexpr int kReloadEveryMs = 250;
constexpr int kProcessingMs = 3000;
// How long each page of the walk stays on screen after it is painted: work the page posts for
// later shows as a stall there.
constexpr int kLookAtPageMs = 300;
constexpr int kChildTimeoutMs = 30 * 60 * 1000;

double stallGoalMs(int items) {
    return items <= kLargeLibrary ? 50 : 100;
}

// What one run measures, in the order the started process prints it.
struct RunFigures {
    double firstWindowMs = 0;
    double filledMs = 0;
    double loadStallMs = 0;
    double walkStallMs = 0;
    double processingStallMs = 0;
    double peakMB = 0;
    QString worstPage; // of the walk
};

// Runs a step once the next paint of the application is over.
class PaintWatch : public QObject {
public:
    void afterNextPaint(std::function<void()> then) { m_then = std::move(then); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_then)
            QTimer::singleShot(0, std::exchange(m_then, nullptr));
        return false;
    }

private:
    std::function<void()> m_then;
};

// A page of the walk and the name it is reported by.
struct WalkStep {
    Nav nav;
    QString name;
};

// The first item, newest first, that `wanted` accepts.
const SessionItem& firstItem(
    const QList<SessionItem>& items, const std::function<bool(const SessionItem&)>& wanted) {
    const auto found = std::ranges::find_if(items, wanted);
    if (found == items.cend())
        qFatal("the library lacks an item the walk visits");
    return *found;
}

// What users open: the inbox, every topic with its groups in the sidebar's order, six items
// (the first with a recording, so the first recording page of the process; the longest call; one
// with screenshots; a mail; a text; the one with the most change requests), then Home again.
QList<WalkStep> pageWalk(const AppState& state) {
    QList<WalkStep> walk{{Nav::inbox(), QStringLiteral("inbox")}};
    std::function<void(const QString&, const std::optional<QString>&)> addGroups
        = [&](const QString& projectId, const std::optional<QString>& parentId) {
              for (const auto& group : state.childGroups(projectId, parentId)) {
                  walk.append({Nav::group(group.id), QStringLiteral("group ") + group.name});
                  addGroups(projectId, group.id);
              }
          };
    for (const auto& project : state.config.projects) {
        walk.append({Nav::project(project.id), QStringLiteral("topic ") + project.name});
        addGroups(project.id, std::nullopt);
    }
    const auto& items = state.sessions;
    const auto& recorded
        = firstItem(items, [](const SessionItem& item) { return !item.meta.audioFile.isEmpty(); });
    const auto& longest = *std::ranges::max_element(
        items, {}, [](const SessionItem& item) { return item.meta.duration.value_or(0); });
    const auto& withScreens = firstItem(items, [](const SessionItem& item) {
        return !item.meta.screens.isEmpty() && item.meta.audioFile.isEmpty();
    });
    const auto& mail = firstItem(items, [](const SessionItem& item) {
        return item.meta.email.has_value() && item.result.has_value();
    });
    const auto& text = firstItem(
        items, [](const SessionItem& item) { return item.meta.kind == QLatin1String("text"); });
    const auto requests = [](const SessionItem& item) {
        return item.result && item.result->changeRequests ? item.result->changeRequests->size() : 0;
    };
    const auto& mostRequests = *std::ranges::max_element(items, {}, requests);
    // An item that is two of these is shown once: the page would not change, nor paint.
    const auto addItem = [&walk](const SessionItem& item, const QString& name) {
        if (std::ranges::find(walk, Nav::item(item.id), &WalkStep::nav) == walk.cend())
            walk.append({Nav::item(item.id), name});
    };
    addItem(recorded, QStringLiteral("first item with a recording"));
    addItem(longest, QStringLiteral("longest call"));
    addItem(withScreens, QStringLiteral("item with screenshots"));
    addItem(mail, QStringLiteral("mail"));
    addItem(text, QStringLiteral("text"));
    addItem(mostRequests, QStringLiteral("item with the most change requests"));
    walk.append({Nav::home(), QStringLiteral("home")});
    return walk;
}

// One start of the application; prints its RunFigures, the times counted from `startedMs`.
int child(int argc, char** argv, double startedMs, int items) {
    QApplication app(argc, argv);
    AppIdentity::apply();
    chooseMediaBackend();
    BenchLook::apply(app);

    AppState state(AppState::FirstLoad::inBackground);
    MainWindow window(state, Account::shared());
    window.setTopBar([](AppState& shown) { return new TopBar(shown); });
    if (!Account::shared().token() || window.showsSignIn())
        qFatal("the window is not signed in");

    RunFigures figures;
    StallMeter stalls;
    PaintWatch watch;
    app.installEventFilter(&watch);
    const auto now = [startedMs] { return Clocks::monotonicMs() - startedMs; };

    // Processing: the script, another process, replaces an item's status as it does (a new file
    // renamed over the old one); the runner asks for a reload.
    int reloads = 0;
    QFuture<void> writing;
    QTimer processing;
    processing.setInterval(kReloadEveryMs);
    QObject::connect(&processing, &QTimer::timeout, [&] {
        const auto& loaded = state.sessions;
        const auto status = loaded[reloads * 37 % loaded.size()].dir + QStringLiteral("/status");
        writing
            = QtConcurrent::run([status, word = QByteArray(reloads % 2 ? "done" : "analyzing")] {
                  QFile file(status + QStringLiteral(".new"));
                  if (file.open(QIODevice::WriteOnly) && file.write(word) == word.size())
                      file.rename(status);
              });
        state.reloadSessionsInBackground();
        if (++reloads * kReloadEveryMs >= kProcessingMs)
            app.quit();
    });

    // The walk: each page shown, painted and looked at before the next; a page's stall is
    // measured from asking for it until the next one is asked for.
    QList<WalkStep> walk;
    const bool everyPage = qEnvironmentVariableIntValue("BENCH_EVERY_PAGE") == 1;
    std::function<void(int)> showPage = [&](int step) {
        if (step > 0) {
            const auto stall = stalls.restart();
            if (everyPage)
                std::fprintf(stderr, "  %6.1f ms  %s\n", stall, qPrintable(walk[step - 1].name));
            if (stall >= figures.walkStallMs) {
                figures.walkStallMs = stall;
                figures.worstPage = walk[step - 1].name;
            }
        }
        if (step == walk.size()) {
            processing.start();
            return;
        }
        // No repaint asked for: a new page paints as it shows, and a whole window painted here
        // would be work the user's click does not cause.
        state.setNav(walk[step].nav);
        watch.afterNextPaint(
            [&, step] { QTimer::singleShot(kLookAtPageMs, [&, step] { showPage(step + 1); }); });
    };
    const auto firstLoadShown = [&] {
        figures.filledMs = now();
        figures.loadStallMs = stalls.restart();
        walk = pageWalk(state);
        showPage(0);
    };

    bool painted = false;
    bool loaded = false;
    watch.afterNextPaint([&] {
        figures.firstWindowMs = now();
        painted = true;
        stalls.start();
        // A small library can be loaded before the window first paints: then it paints both.
        if (loaded)
            firstLoadShown();
    });
    QObject::connect(&state, &AppState::loadFinished, [&] {
        loaded = true;
        if (!painted)
            return;
        window.update();
        watch.afterNextPaint(firstLoadShown);
    });
    window.show();
    app.exec();
    writing.waitForFinished();
    figures.processingStallMs = stalls.stop();
    figures.peakMB = Memory::peakMB();

    if (state.sessions.size() + state.trashedItems.size() != items)
        qFatal("loaded %lld items of %d",
            qlonglong(state.sessions.size() + state.trashedItems.size()), items);
    std::printf("%.1f %.1f %.1f %.1f %.1f %.1f %s\n", figures.firstWindowMs, figures.filledMs,
        figures.loadStallMs, figures.walkStallMs, figures.processingStallMs, figures.peakMB,
        qPrintable(figures.worstPage));
    return 0;
}

double readListingFloorMs() {
    const auto started = Clocks::monotonicMs();
    ItemFolders::readListingFloor();
    return Clocks::monotonicMs() - started;
}

RunFigures startOnce(int items) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--child"), QString::number(Clocks::monotonicMs(), 'f', 3),
            QString::number(items)});
    if (!process.waitForFinished(kChildTimeoutMs) || process.exitCode() != 0)
        qFatal("the started application failed");
    const auto values = QString::fromUtf8(process.readAllStandardOutput()).trimmed().split(u' ');
    if (values.size() < 7)
        qFatal("unexpected output from the started application");
    return {values[0].toDouble(), values[1].toDouble(), values[2].toDouble(), values[3].toDouble(),
        values[4].toDouble(), values[5].toDouble(), values.mid(6).join(u' ')};
}

// Runs the application `runs` times over a library of `items`, prints the figures and
// returns the peak memory of the worst run.
double benchmark(int items, int runs) {
    GeneratedLibrary::write(items);
    ItemFolders::letAge();
    QList<double> floors;
    QList<RunFigures> results;
    for (int run = 0; run < runs; ++run) {
        floors.append(readListingFloorMs());
        results.append(startOnce(items));
    }
    const auto median = [&](double RunFigures::*figure) {
        QList<double> values;
        for (const auto& result : results)
            values.append(result.*figure);
        return Figures::median(values);
    };
    const auto worst
        = [&](double RunFigures::*figure) { return std::ranges::max(results, {}, figure).*figure; };

    const auto floor = Figures::median(floors);
    const auto stallGoal = stallGoalMs(items);
    std::printf("%d items, signed in (median of %d runs; longest stalls and peak memory are the "
                "worst run)\n",
        items, runs);
    Figures::printRow("floor: session.json + output.txt", floor, std::nullopt, floor);
    Figures::printRow(
        "first window painted", median(&RunFigures::firstWindowMs), kFirstWindowGoalMs, floor);
    Figures::printRow("lists filled", median(&RunFigures::filledMs), std::nullopt, floor);
    Figures::printRow(
        "longest GUI stall while loading", worst(&RunFigures::loadStallMs), stallGoal, floor);
    const auto& worstWalk = std::ranges::max(results, {}, &RunFigures::walkStallMs);
    Figures::printRow("longest GUI stall, page walk", worstWalk.walkStallMs, stallGoal, floor);
    std::printf("  (longest on: %s)\n", qPrintable(worstWalk.worstPage));
    Figures::printRow("longest GUI stall while processing", worst(&RunFigures::processingStallMs),
        stallGoal, floor);
    const auto peak = worst(&RunFigures::peakMB);
    Figures::printMemoryRow("peak memory", peak,
        items <= kLargeLibrary ? std::optional(kPeakMemoryGoalMB) : std::nullopt);
    std::printf("\n");
    return peak;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 3 && qstrcmp(argv[1], "--child") == 0)
        return child(argc, argv, QByteArray(argv[2]).toDouble(), atoi(argv[3]));

    // The started processes inherit the home and the account.
    const BenchHome home;
    QCoreApplication app(argc, argv);
    const SignedInAccount account;
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const auto sizes
        = QString::fromLocal8Bit(argc > 2 ? argv[2] : "500,2000,5000,20000").split(u',');

    QList<std::pair<int, double>> peaks;
    for (const auto& size : sizes) {
        const int items = std::max(1, size.toInt());
        peaks.append({items, benchmark(items, runs)});
    }
    // Growth that stays the same per item from size to size is linear.
    for (qsizetype i = 1; i < peaks.size(); ++i) {
        const auto [fewer, fewerMB] = peaks[i - 1];
        const auto [more, moreMB] = peaks[i];
        if (more != fewer)
            std::printf("memory from %d to %d items: %.1f MB per 1,000 items\n", fewer, more,
                (moreMB - fewerMB) / (more - fewer) * 1000);
    }
    return 0;
}
