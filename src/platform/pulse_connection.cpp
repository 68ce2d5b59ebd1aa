/*
 * Wraps one client context on a private PulseLoop and turns the library's asynchronous connect and
 * operations into blocking calls that give up at a deadline. connect() has to succeed before
 * runUntil() or finish() is used with the context. Both wait by iterating the loop until a
 * condition holds or the answer timeout has passed. Errors are the library's text for the
 * context's last error code, or for a timeout.
 */
#include "platform/pulse_connection.h"

#include <pulse/error.h>

namespace {

// Passed to pa_context_new as the client's name on the server.
constexpr auto kClientName = "Vessamoor";

} // namespace

PulseConnection::PulseConnection(std::chrono::milliseconds answerTimeout)
    : m_answerTimeout(answerTimeout) {
}

// Disconnect ends the server connection, and unref drops the reference from pa_context_new. m_loop
// is destroyed after this body, so it is still alive when the context frees its events through the
// loop's api.
PulseConnection::~PulseConnection() {
    if (m_context) {
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
}

std::expected<void, QString> PulseConnection::connect() {
    // PA_CONTEXT_NOAUTOSPAWN keeps the connect from starting a server. When pa_context_new fails,
    // m_context stays null and error() reports "connection refused".
    m_context = pa_context_new(m_loop.api(), kClientName);
    if (!m_context || pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return std::unexpected(error());
    // PA_CONTEXT_IS_GOOD is false for FAILED and TERMINATED, so the wait also ends when the server
    // refuses or drops the client.
    if (!runUntil([this] {
            const auto state = pa_context_get_state(m_context);
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        }))
        return std::unexpected(timeoutError());
    // The wait ended in a bad state before the deadline, so the context's own errno tells why.
    if (pa_context_get_state(m_context) != PA_CONTEXT_READY)
        return std::unexpected(error());
    return {};
}

// The deadline is fixed once, so the whole wait is bounded by m_answerTimeout however many passes
// it takes. Rounding up matters: with 0.4 ms left, iterate gets 1 ms instead of 0, and the loop
// does not report a timeout too early. A condition that already holds returns true without
// iterating.
bool PulseConnection::runUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + m_answerTimeout;
    while (!done()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left <= std::chrono::milliseconds(0))
            return false;
        m_loop.iterate(left);
    }
    return true;
}

// A null operation means the request never went out. Stopping on !isGood() keeps a dropped
// connection from waiting the full timeout. Cancelling before the unref keeps the callback from
// writing to `done` after this returns. Answered but not done means the context failed.
std::expected<void, QString> PulseConnection::finish(pa_operation* operation, const bool& done) {
    if (!operation)
        return std::unexpected(error());
    const bool answered = runUntil([&] { return done || !isGood(); });
    if (!answered)
        pa_operation_cancel(operation);
    pa_operation_unref(operation);
    if (!answered)
        return std::unexpected(timeoutError());
    if (!done)
        return std::unexpected(error());
    return {};
}

bool PulseConnection::isGood() const {
    return m_context && PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context));
}

// Without a context there is no errno to read, so "connection refused" stands in.
QString PulseConnection::error() const {
    return QString::fromUtf8(
        pa_strerror(m_context ? pa_context_errno(m_context) : PA_ERR_CONNECTIONREFUSED));
}

QString PulseConnection::timeoutError() {
    return QString::fromUtf8(pa_strerror(PA_ERR_TIMEOUT));
}
