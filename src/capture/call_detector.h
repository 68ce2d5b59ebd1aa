#pragma once

#include <functional>
#include <optional>

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class AppState;

// Notices that a call has begun (a call application, a browser meeting or the phone starts
// recording audio input) and offers to record it. A recording started from the offer goes
// into the inbox and stops by itself when the call ends; a recording started any other way is
// never stopped here. It only reads the sound server's list of recording streams.
class CallDetector : public QObject {
    Q_OBJECT

public:
    // What one poll sees: the display names of the calls using the microphone now.
    using Probe = std::function<QStringList()>;

    static constexpr int pollMs = 1500;
    // A call survives two polls without a call application; the third ends it.
    static constexpr int silentPollsToEnd = 3;
    static constexpr int promptLifetimeMs = 25000;

    explicit CallDetector(Probe probe = defaultProbe(), QObject* parent = nullptr);

    // The one detector of the application.
    static CallDetector& shared();
    // Asks the sound server; the detector runs it off the GUI thread.
    static Probe defaultProbe();

    // Follows `state` (never keeping it alive) and polls every `intervalMs`; a second call
    // replaces the first.
    void start(AppState& state, int intervalMs = pollMs);

    // One poll with what the probe saw.
    void tick(const QStringList& calls);

    // The offer's record action: starts a recording into the inbox unless one runs.
    void recordFromPrompt();
    // The offer's dismiss action: no further offer until the call has ended.
    void dismissPrompt();

    // The call in progress; absent while none is.
    const std::optional<QString>& activeApp() const { return m_activeApp; }
    bool prompted() const { return m_prompted; }
    // The running recording was started from the offer.
    bool autoStarted() const { return m_autoStarted; }
    int silentTicks() const { return m_silentTicks; }
    // The call the offer on screen is for; absent while no offer is shown.
    const std::optional<QString>& promptApp() const { return m_promptApp; }

signals:
    // The offer appeared, changed or went away.
    void promptChanged();

private:
    void poll();
    void showPrompt(const QString& app);
    void hidePrompt();
    void recordingChanged();

    Probe m_probe;
    QPointer<AppState> m_state;
    QTimer m_timer;
    QFutureWatcher<QStringList> m_probing;
    std::optional<QString> m_activeApp;
    bool m_prompted = false;
    bool m_autoStarted = false;
    int m_silentTicks = 0;
    std::optional<QString> m_promptApp;
    int m_promptSerial = 0; // tells a timed-out offer from a newer one
    QMetaObject::Connection m_recordingConnection;
};
