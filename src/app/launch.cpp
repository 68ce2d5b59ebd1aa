/*
 * Runs the launch steps in the fixed order LaunchSteps declares.
 */
#include "app/launch.h"

namespace Launch {

void finish(LaunchSteps& steps) {
    steps.createMiniRecorder();
    steps.refreshAccount();
    steps.startPhoneLink();
    steps.startCallDetector();
    steps.scheduleTestHooks();
}

} // namespace Launch
