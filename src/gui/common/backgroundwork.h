#pragma once

#include <functional>

// Runs `work` on a thread of its own while the calling (user-interface) thread keeps processing its
// events: the window repaints, timers tick and the measurement threads' hand-overs are served. Returns
// when the work has ended; an exception of the work is raised again here. The caller keeps anything
// that must not run meanwhile disabled, because user input is processed too.
void RunWhileResponsive(const std::function<void()>& work);
