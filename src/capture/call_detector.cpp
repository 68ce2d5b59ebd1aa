#include "capture/call_detector.h"

#include <cstdio>

#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentRun>

#include "appstate/app_state.h"
#include "capture/call_apps.h"
#include "capture/sounds.h"
#include "library/background_pool.h"

namespace {

constexpr int kAutoRecordDelayMs = 1000;

} // namespace

CallDetector::CallDetector(Probe probe, QObject* parent)
    : QObject(parent)
    , m_probe(std::move(probe)) {
    connect(&m_timer, &QTimer::timeout, this, &CallDetector::poll);
    connect(&m_probing, &QFutureWatcher<QStringList>::finished, this,
        [this] { tick(m_probing.result()); });
}

CallDetector& CallDetector::shared() {
    // Owned by the application, so it goes before the event machinery does.
    static QPointer<CallDetector> detector;
    if (!detector)
        detector = new CallDetector(defaultProbe(), QCoreApplication::instance());
    return *detector;
}

CallDetector::Probe CallDetector::defaultProbe() {
    return &CallApps::usingMicNow;
}

void CallDetector::start(AppState& state, int intervalMs) {
    disconnect(m_recordingConnection);
    m_state = &state;
    m_recordingConnection
        = connect(&state, &AppState::recordingChanged, this, &CallDetector::recordingChanged);
    m_timer.start(intervalMs);
}

void CallDetector::poll() {
    if (m_probing.isRunning())
        return; // a slow server: the answer still on its way counts for this poll
    m_probing.setFuture(QtConcurrent::run(BackgroundPool::instance(), m_probe));
}

void CallDetector::tick(const QStringList& calls) {
    if (!m_state) {
        hidePrompt();
        return;
    }
    if (!m_state->config.askToRecordCalls.value_or(true)) {
        hidePrompt();
        return;
    }

    if (!calls.isEmpty()) {
        m_silentTicks = 0;
        if (!m_activeApp) {
            m_activeApp = calls.first();
            m_prompted = false;
        } else if (m_prompted) {
            return;
        }
        // During a recording nothing is offered; the offer follows once it stops.
        if (!m_state->recording.isRecording) {
            m_prompted = true;
            showPrompt(calls.first());
        }
        return;
    }

    if (!m_activeApp || ++m_silentTicks < silentPollsToEnd)
        return;
    m_activeApp.reset();
    m_prompted = false;
    m_silentTicks = 0;
    hidePrompt();
    // Cleared even when the recording is gone already, so it never carries over to another.
    const bool stopOwnRecording = m_autoStarted && m_state->recording.isRecording;
    m_autoStarted = false;
    if (stopOwnRecording)
        m_state->toggleNote(false);
}

void CallDetector::recordFromPrompt() {
    hidePrompt();
    if (!m_state || m_state->recording.isRecording)
        return;
    m_state->toggleNote(false);
    // Only a recording that really started is ours to stop at the call's end.
    m_autoStarted = m_state && m_state->recording.isRecording;
}

void CallDetector::dismissPrompt() {
    hidePrompt();
}

void CallDetector::recordingChanged() {
    if (m_state && !m_state->recording.isRecording)
        m_autoStarted = false;
}

void CallDetector::showPrompt(const QString& app) {
    m_promptApp = app;
    const int serial = ++m_promptSerial;
    emit promptChanged();
    Sounds::play(Sound::tink);

    if (qEnvironmentVariableIsSet("TWF_CALLTEST_AUTOREC")) {
        std::printf("CALLTEST: okienko dla %s\n", app.toUtf8().constData());
        std::fflush(stdout);
        QTimer::singleShot(kAutoRecordDelayMs, this, &CallDetector::recordFromPrompt);
    }
    QTimer::singleShot(promptLifetimeMs, this, [this, serial] {
        if (m_promptSerial == serial)
            hidePrompt();
    });
}

void CallDetector::hidePrompt() {
    if (!m_promptApp)
        return;
    m_promptApp.reset();
    ++m_promptSerial;
    emit promptChanged();
}
