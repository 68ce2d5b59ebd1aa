#pragma once

#include <QObject>
#include <QTimer>

// The longest time the GUI thread did not get to a timer that wants it every few milliseconds:
// how long the window did not answer.
class StallMeter : public QObject {
public:
    StallMeter();

    void start();
    // The longest stall since start(); the meter stops.
    double stop();
    // The longest stall since start(), and a new measure from now on.
    double restart();

private:
    QTimer m_timer;
    double m_last = 0; // the last beat, or the start
    double m_longest = 0;
};
