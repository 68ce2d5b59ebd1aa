#pragma once

// What the application wires to its state once the window is up, in this order. The
// application runs the real steps; tests run a double that records them.
class LaunchSteps {
public:
    virtual ~LaunchSteps() = default;

    // It follows the recording from then on: shown while one runs with the application in the
    // background.
    virtual void createMiniRecorder() = 0;
    // Signs in again and reports usage; launching does not wait for it.
    virtual void refreshAccount() = 0;
    virtual void startPhoneLink() = 0;
    virtual void startCallDetector() = 0;
    // The developer scenarios chosen by "TWF_" environment variables; none without them.
    virtual void scheduleTestHooks() = 0;
};

namespace Launch {

void finish(LaunchSteps& steps);

} // namespace Launch
