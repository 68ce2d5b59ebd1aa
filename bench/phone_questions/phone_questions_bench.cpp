// Devices on the loopback ask the phone link to pair, each from a new address, and leave before
// anyone answers, at a given pace for a given time, while the application's questions come and go
// over a window on the display. Prints the process's resident memory before the flood, at its
// peak, at its end and once it is over, and how many questions showed.
// Usage: bench_phone_questions [new addresses a second, default 1300] [seconds, default 180]
//        [each request held, ms, default 200]
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <thread>

#include <arpa/inet.h>
#include <cerrno>
#include <malloc.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QTimer>
#include <QtEndian>

#include "appstate/app_state.h"
#include "look/keyboard_hand_back.h"
#include "phonelink/phone_link.h"
#include "phonelink/views/pairing_prompt.h"
#include "phonelink/views/pairing_question.h"
#include "support/bench_home.h"

namespace {

using Clock = std::chrono::steady_clock;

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

// The devices, on a thread of their own so that they keep their pace whatever the application
// does: a request from 127.x.y.z, a new address each time, its connection closed after `held`.
void flood(quint16 port, int perSecond, Clock::time_point until, std::chrono::milliseconds held,
    std::atomic<long>& sent) {
    const QByteArray json = R"({"type":"pairRequest","device":"Obcy"})";
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(json.size(), frame.data());
    frame += json;
    std::deque<std::pair<int, Clock::time_point>> open;
    const auto every = std::chrono::nanoseconds(std::chrono::seconds(1)) / perSecond;
    auto next = Clock::now();
    for (long device = 0; Clock::now() < until; ++device) {
        std::this_thread::sleep_until(next);
        next += every;
        const auto now = Clock::now();
        while (!open.empty() && open.front().second <= now) {
            ::close(open.front().first);
            open.pop_front();
        }
        const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(0x7f000000u | quint32(1 + device % 16'000'000));
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A device the link has no room for right now gives up at once, as the pace goes on.
        pollfd connected{socket, POLLOUT, 0};
        if (::bind(socket, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0
            || (::connect(socket, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0
                && (errno != EINPROGRESS || ::poll(&connected, 1, 100) != 1))
            || ::send(socket, frame.constData(), frame.size(), MSG_NOSIGNAL) != frame.size()) {
            ::close(socket);
            continue;
        }
        ++sent;
        open.emplace_back(socket, now + held);
    }
    for (const auto& [socket, closeAt] : open)
        ::close(socket);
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
    std::atomic<long> sent = 0;
    std::thread devices;
    QTimer sample;
    sample.setInterval(1000);
    QObject::connect(&sample, &QTimer::timeout, [&] { peak = std::max(peak, residentMB()); });
    // The window settles first; the memory it takes is not the flood's.
    QTimer::singleShot(3000, [&] {
        before = residentMB();
        heapBefore = heapMB();
        peak = before;
        sample.start();
        devices = std::thread(flood, link.port(), perSecond,
            Clock::now() + std::chrono::seconds(seconds), held, std::ref(sent));
    });
    QTimer::singleShot(3000 + seconds * 1000, [&] {
        devices.join();
        atEnd = residentMB();
        peak = std::max(peak, atEnd);
    });
    QTimer::singleShot(3000 + seconds * 1000 + 60'000, [&] {
        std::printf("%d new addresses a second for %d s, each request held %lld ms: %ld sent, "
                    "%ld questions shown\n",
            perSecond, seconds, static_cast<long long>(held.count()), sent.load(), questions.count);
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
