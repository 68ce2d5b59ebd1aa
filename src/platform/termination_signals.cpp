#include "platform/termination_signals.h"

#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace {

constexpr std::array kSignals{SIGTERM, SIGHUP, SIGINT};

// The handler's end of the pair; -1 while no instance exists.
volatile sig_atomic_t writeEnd = -1;
int readEnd = -1;
// What each signal did before; a signal ignored from the start (as under nohup) stays ignored.
std::array<struct sigaction, kSignals.size()> previous{};

// Only what is safe inside a signal handler: one write of the signal's number.
void forward(int signalNumber) {
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    if (writeEnd >= 0)
        (void)::write(writeEnd, &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0)
        return;
    readEnd = ends[0];
    writeEnd = ends[1];
    m_notifier = new QSocketNotifier(readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPending);

    struct sigaction action { };
    action.sa_handler = forward;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < kSignals.size(); ++i) {
        ::sigaction(kSignals[i], nullptr, &previous[i]);
        if (previous[i].sa_handler != SIG_IGN)
            ::sigaction(kSignals[i], &action, nullptr);
    }
}

TerminationSignals::~TerminationSignals() {
    if (!m_notifier)
        return;
    for (size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &previous[i], nullptr);
    const int end = writeEnd;
    writeEnd = -1;
    ::close(end);
    delete m_notifier;
    ::close(readEnd);
    readEnd = -1;
}

void TerminationSignals::readPending() {
    unsigned char byte = 0;
    while (::read(readEnd, &byte, 1) == 1)
        emit received(byte);
}
