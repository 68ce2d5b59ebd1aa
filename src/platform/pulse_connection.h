#pragma once

#include <chrono>
#include <expected>
#include <functional>

#include <QString>

#include <pulse/context.h>
#include <pulse/operation.h>

#include "platform/pulse_loop.h"

// One client connection to the sound server, driven by a PulseLoop on the thread that uses it.
// Every wait for the server's answer gives up after `answerTimeout`, so a hung server never
// hangs the caller.
class PulseConnection {
public:
    explicit PulseConnection(std::chrono::milliseconds answerTimeout);
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // Connects and waits until the server has taken the client; the error is the server's own
    // description.
    std::expected<void, QString> connect();

    // Runs the loop until `done` holds; false when the server did not answer in time.
    bool runUntil(const std::function<bool()>& done);

    // Runs the operation until its callback sets `done`; the error says whether the server
    // failed or did not answer in time. The operation is released either way, and its callback
    // never runs after this returns.
    std::expected<void, QString> finish(pa_operation* operation, const bool& done);

    bool isGood() const;
    // The server's description of the last failure.
    QString error() const;
    static QString timeoutError();

    pa_context* context() const { return m_context; }
    PulseLoop& loop() { return m_loop; }

private:
    PulseLoop m_loop;
    pa_context* m_context = nullptr;
    std::chrono::milliseconds m_answerTimeout;
};
