#include "app/launch.h"

namespace Launch {

void finish(LaunchSteps& steps) {
    steps.refreshAccount();
    steps.startPhoneLink();
}

} // namespace Launch
