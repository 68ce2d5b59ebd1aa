#pragma once

#include <sys/types.h>

// Process groups on Linux: a child started in a group of its own takes what it starts with it.
namespace ProcessGroup {

// Whether any process of the group still runs. One that has ended counts no more, also while it
// waits to be reaped (a zombie): an orphan's new parent may never do that.
bool isRunning(pid_t group);

} // namespace ProcessGroup
