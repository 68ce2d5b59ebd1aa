#pragma once

#include <QObject>

class QSocketNotifier;

// The signals that end a desktop program from outside (SIGTERM at logout or shutdown, SIGHUP
// when its session or terminal goes, SIGINT from Ctrl+C) as a Qt signal on the GUI thread, so
// the application can end as it does when the user quits. One instance at a time; while it
// exists those signals no longer end the process by themselves.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    // Once for each signal that arrived.
    void received(int signalNumber);

private:
    void readPending();

    QSocketNotifier* m_notifier = nullptr;
};
