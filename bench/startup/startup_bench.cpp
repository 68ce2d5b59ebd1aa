// Start-up over a generated library (5,000 items unless told), each figure beside its goal and beside the
// floor (reading each item's session.json and output.txt once). Every run is a fresh process,
// started the way the application starts, in a temporary home:
// - first window: from starting the process until the main window is painted;
// - lists filled: until the first load's items are painted;
// - the longest stall of the GUI thread while the library loads, and while processing reloads
//   it (one item's status replaced, then a reload, four times a second for three seconds).
// Usage: bench_startup [runs, default 5] [items, default 5000]
#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include "app/app_identity.h"
#include "appstate/app_state.h"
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

namespace {

constexpr int kDefaultItems = 5000;
constexpr double kFirstWindowGoalMs = 500;
constexpr double kStallGoalMs = 50;
constexpr int kHeartbeatMs = 5;
constexpr int kReloadEveryMs = 250;
constexpr int kProcessingMs = 3000;

// The longest time the GUI thread did not get to a timer that wants it every few milliseconds.
class StallMeter : public QObject {
public:
    StallMeter() {
        m_timer.setInterval(kHeartbeatMs);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            const auto now = Clocks::monotonicMs();
            if (m_last > 0)
                m_longest = std::max(m_longest, now - m_last - kHeartbeatMs);
            m_last = now;
        });
    }
    void start() {
        m_longest = 0;
        m_last = 0;
        m_timer.start();
    }
    double stop() {
        m_timer.stop();
        return m_longest;
    }

private:
    QTimer m_timer;
    double m_last = 0;
    double m_longest = 0;
};

// One start of the application; prints "<first window> <lists filled> <load stall>
// <processing stall>" in milliseconds, the first two counted from `startedMs`.
int child(int argc, char** argv, double startedMs, int items) {
    QApplication app(argc, argv);
    AppIdentity::apply();
    BenchLook::apply(app);

    AppState state(AppState::FirstLoad::inBackground);
    MainWindow window(state, Account::shared());
    window.setTopBar([](AppState& shown) { return new TopBar(shown); });

    double firstWindowMs = 0;
    double filledMs = 0;
    double loadStallMs = 0;
    StallMeter stalls;
    // A paint of the window, stamped once the painting it belongs to is over.
    const auto afterPaint
        = [](double& stamp) { QTimer::singleShot(0, [&stamp] { stamp = Clocks::monotonicMs(); }); };
    struct PaintWatch : QObject {
        std::function<void()> painted;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint && painted)
                std::exchange(painted, nullptr)();
            return false;
        }
    } watch;
    const auto listsPainted = [&] {
        afterPaint(filledMs);
        QTimer::singleShot(0, [&] {
            loadStallMs = stalls.stop();
            stalls.start();
        });
    };
    bool loaded = false;
    watch.painted = [&] {
        afterPaint(firstWindowMs);
        stalls.start();
        // A small library can be loaded before the window first paints: then it paints both.
        if (loaded)
            listsPainted();
    };
    app.installEventFilter(&watch);
    QObject::connect(&state, &AppState::loadFinished, [&] {
        loaded = true;
        if (watch.painted)
            return; // the first paint is still to come
        watch.painted = listsPainted;
        window.update();
    });
    window.show();

    // Processing: the script, another process, replaces an item's status as it does (a new file
    // renamed over the old one); the runner asks for a reload.
    int reloads = 0;
    QFuture<void> writing;
    QTimer processing;
    processing.setInterval(kReloadEveryMs);
    QObject::connect(&processing, &QTimer::timeout, [&] {
        const auto& items = state.sessions;
        const auto status = items[reloads * 37 % items.size()].dir + QStringLiteral("/status");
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
    QObject::connect(&state, &AppState::loadFinished, [&] { processing.start(); });
    app.exec();
    writing.waitForFinished();
    const auto processingStallMs = stalls.stop();
    if (state.sessions.size() + state.trashedItems.size() != items)
        qFatal("loaded %lld items of %d",
            qlonglong(state.sessions.size() + state.trashedItems.size()), items);
    std::printf("%.1f %.1f %.1f %.1f\n", firstWindowMs - startedMs, filledMs - startedMs,
        loadStallMs, processingStallMs);
    return 0;
}

double readListingFloorMs() {
    const auto started = Clocks::monotonicMs();
    ItemFolders::readListingFloor();
    return Clocks::monotonicMs() - started;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 3 && qstrcmp(argv[1], "--child") == 0)
        return child(argc, argv, QByteArray(argv[2]).toDouble(), atoi(argv[3]));

    // The started processes inherit the home.
    const BenchHome home;
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const int items = argc > 2 ? std::max(1, atoi(argv[2])) : kDefaultItems;

    GeneratedLibrary::write(Paths::sessions(), items);
    ItemFolders::letAge();
    QList<double> floors, firstWindows, filled, loadStalls, processingStalls;
    for (int run = 0; run < runs; ++run) {
        floors.append(readListingFloorMs());
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--child"), QString::number(Clocks::monotonicMs(), 'f', 3),
                QString::number(items)});
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            qFatal("the started application failed");
        const auto figures = QString::fromUtf8(process.readAllStandardOutput()).split(u' ');
        if (figures.size() != 4)
            qFatal("unexpected output from the started application");
        firstWindows.append(figures[0].toDouble());
        filled.append(figures[1].toDouble());
        loadStalls.append(figures[2].toDouble());
        processingStalls.append(figures[3].toDouble());
    }

    const auto floor = Figures::median(floors);
    std::printf("start-up over %d items (median of %d runs; longest stalls are the worst run)\n",
        items, runs);
    Figures::printRow("floor: session.json + output.txt", floor, std::nullopt, floor);
    Figures::printRow(
        "first window painted", Figures::median(firstWindows), kFirstWindowGoalMs, floor);
    Figures::printRow("lists filled", Figures::median(filled), std::nullopt, floor);
    Figures::printRow("longest GUI stall while loading", *std::ranges::max_element(loadStalls),
        kStallGoalMs, floor);
    Figures::printRow("longest GUI stall while processing",
        *std::ranges::max_element(processingStalls), kStallGoalMs, floor);
    return 0;
}
