// Devices on the loopback ask the phone link to pair, each from a new address, and leave before
// anyone answers, at a given pace for a given time, while the application's questions come and go
// over a window on the display. Prints the process's resident memory before the flood, at its
// peak, at its end and once it is over, how many questions showed, and the share of a core the
// application's thread took during the flood.
// Usage: bench_phone_questions [new addresses a second, default 1300] [seconds, default 180]
//        [each request held, ms, default 200]
#include <chrono>
#include <cstdio>
#include <memory>

#include <malloc.h>

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QTimer>

#include "appstate/app_state.h"
#include "look/keyboard_hand_back.h"
#include "phonelink/phone_link.h"
#include "phonelink/views/pairing_prompt.h"
#include "phonelink/views/pairing_question.h"
#include "support/bench_home.h"
#include "support/clocks.h"
#include "support/pairing_flood.h"

namespace {

// Resident memory now, in MB.
double residentMB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const auto& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// What the heap holds allocated now, in MB: unlike the resident memory, not what frees left behind.
double heapMB() {
    return mallinfo2().uordblks / (1024.0 * 1024.0);
}

class QuestionsShown : public QObject {
public:
    QuestionsShown() { qApp->installEventFilter(this); }
    long count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        count += event->type() == QEvent::Show && qobject_cast<PairingQuestion*>(watched);
        return false;
    }
};

} // namespace

int main(int argc, char* argv[]) {
    const BenchHome home;
    QApplication app(argc, argv);
    const auto arguments = QApplication::arguments();
    const int perSecond = arguments.size() > 1 ? arguments[1].toInt() : 1300;
    const int seconds = arguments.size() > 2 ? arguments[2].toInt() : 180;
    const std::chrono::milliseconds held(arguments.size() > 3 ? arguments[3].toInt() : 200);
    if (perSecond <= 0 || seconds <= 0 || held.count() < 0) {
        std::fputs(
            "usage: bench_phone_questions [new addresses a second] [seconds] [held, ms]\n", stderr);
        return 2;
    }

    new KeyboardHandBack(app);
    AppState state;
    PhoneLink link;
    link.start(state);
    QMainWindow window;
    window.setGeometry(300, 100, 1100, 700);
    new PairingPrompt(link, state, &window);
    window.show();
    QuestionsShown questions;

    double heapBefore = 0;
    double before = 0;
    double peak = 0;
    double atEnd = 0;
    double cpuBefore = 0;
    double wallBefore = 0;
    double share = 0;
    long sent = 0;
    std::unique_ptr<PairingFlood> devices;
    QTimer sample;
    sample.setInterval(1000);
    QObject::connect(&sample, &QTimer::timeout, [&] { peak = std::max(peak, residentMB()); });
    // The window settles first; the memory it takes is not the flood's.
    QTimer::singleShot(3000, [&] {
        before = residentMB();
        heapBefore = heapMB();
        peak = before;
        sample.start();
        cpuBefore = Clocks::threadCpuMs();
        wallBefore = Clocks::monotonicMs();
        devices = std::make_unique<PairingFlood>(link.port(), perSecond, held);
    });
    QTimer::singleShot(3000 + seconds * 1000, [&] {
        devices->stop();
        sent = devices->sent();
        share = (Clocks::threadCpuMs() - cpuBefore) / (Clocks::monotonicMs() - wallBefore);
        atEnd = residentMB();
        peak = std::max(peak, atEnd);
    });
    QTimer::singleShot(3000 + seconds * 1000 + 60'000, [&] {
        std::printf("%d new addresses a second for %d s, each request held %lld ms: %ld sent, "
                    "%ld questions shown\n",
            perSecond, seconds, static_cast<long long>(held.count()), sent, questions.count);
        std::printf("the application's thread during the flood: %.1f %% of a core\n", share * 100);
        std::printf("resident memory: %.1f MB before, %+.1f MB at the peak, %+.1f MB at the end, "
                    "%+.1f MB a minute after\n",
            before, peak - before, atEnd - before, residentMB() - before);
        std::printf("heap in use: %.1f MB before, %+.1f MB a minute after\n", heapBefore,
            heapMB() - heapBefore);
        std::fflush(stdout);
        QApplication::quit();
    });
    return QApplication::exec();
}
