/*
 * Runs a thread that, at a fixed pace, opens a loopback TCP connection from a fresh 127/8 source
 * address, sends one length-prefixed pairing request and keeps the socket open until its hold time
 * ends. The constructor starts the thread, and stop(), which the destructor also calls, raises the
 * flag the loop checks on each tick and then joins the thread. The source-address counter is
 * shared by every flood in the process, so later floods go on from where earlier ones stopped.
 */
#include "support/pairing_flood.h"

#include <deque>
#include <utility>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QtEndian>

namespace {
// The devices of every flood of the process so far.
std::atomic<quint32> devicesSoFar = 0;
} // namespace

PairingFlood::PairingFlood(quint16 port, int perSecond, std::chrono::milliseconds held)
    : m_thread([=, this] { run(port, perSecond, held); }) {
}

PairingFlood::~PairingFlood() {
    stop();
}

void PairingFlood::stop() {
    m_stopping = true;
    if (m_thread.joinable())
        m_thread.join();
}

void PairingFlood::run(quint16 port, int perSecond, std::chrono::milliseconds held) {
    using Clock = std::chrono::steady_clock;
    const QByteArray json = R"({"type":"pairRequest","device":"Obcy"})";
    // The frame is a 4-byte big-endian length of the JSON followed by the JSON itself.
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(json.size()), frame.data());
    frame += json;
    std::deque<std::pair<int, Clock::time_point>> open;
    // The tick length is one second divided by the rate, e.g. 50 per second gives 20 ms.
    const auto every = std::chrono::nanoseconds(std::chrono::seconds(1)) / perSecond;
    auto next = Clock::now();
    while (!m_stopping) {
        std::this_thread::sleep_until(next);
        // Deadlines advance from the previous deadline rather than from now, so a late tick does
        // not slow the pace; a loop that falls behind catches up with sleeps that return at once.
        next += every;
        const auto now = Clock::now();
        // Entries go in with a non-decreasing close time, so the expired ones are always at the
        // front.
        while (!open.empty() && open.front().second <= now) {
            ::close(open.front().first);
            open.pop_front();
        }
        const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(0x7f020001u + devicesSoFar++ % 0xfdfffeu);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        pollfd connected{socket, POLLOUT, 0};
        // A non-blocking connect waits at most 100 ms to become writable; any failure closes the
        // socket and skips this tick without counting it.
        if (::bind(socket, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0
            || (::connect(socket, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0
                && (errno != EINPROGRESS || ::poll(&connected, 1, 100) != 1))
            || ::send(socket, frame.constData(), frame.size(), MSG_NOSIGNAL) != frame.size()) {
            ::close(socket);
            continue;
        }
        ++m_sent;
        open.emplace_back(socket, now + held);
    }
    // On stop, sockets are closed whether or not their hold time has ended.
    for (const auto& [socket, closeAt] : open)
        ::close(socket);
}
