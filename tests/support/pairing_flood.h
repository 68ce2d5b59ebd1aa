#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include <QtGlobal>

// Devices that ask to pair, each from an address of 127/8 beyond 127.2.0.0 that no device of the
// process has asked from before (some 16 million of them), and leave after `held` without waiting
// for an answer; on a thread of their own, so that they keep their pace whatever the application
// does. A device the link has no room for right now gives up at once, as the pace goes on.
class PairingFlood {
public:
    PairingFlood(quint16 port, int perSecond, std::chrono::milliseconds held);
    ~PairingFlood();
    PairingFlood(const PairingFlood&) = delete;
    PairingFlood& operator=(const PairingFlood&) = delete;

    // Stops asking and closes every connection still open.
    void stop();
    // The requests sent so far.
    long sent() const { return m_sent; }

private:
    void run(quint16 port, int perSecond, std::chrono::milliseconds held);

    std::atomic<bool> m_stopping = false;
    std::atomic<long> m_sent = 0;
    std::thread m_thread;
};
