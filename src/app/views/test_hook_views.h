#pragma once

class AppState;

// The developer scenarios that draw or scroll windows ("TWF_ONBOARD_SNAP", "TWF_SCROLLDOWN",
// "TWF_SNAPSHOT"); the others are TestHooks'. Nothing happens unless their variable is set.
namespace TestHookViews {

void schedule(AppState& state);

} // namespace TestHookViews
