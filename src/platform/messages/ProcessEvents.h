// Dispatches the calling thread's pending window messages while it waits:
// the system's own dispatch (ThreadMessages.h), so code below the window
// reaches it without knowing the window, and a program without one has its
// queued events run too. Safe on any thread.
#pragma once

namespace vantrel {

void ProcessEvents();

}  // namespace vantrel
