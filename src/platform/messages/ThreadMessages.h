// The system's own message dispatch for the calling thread, which
// ProcessEvents runs while no window has installed a pump of its own.
#pragma once

namespace vantrel {

// Windows: every message already in the thread's queue is translated and
// dispatched. Linux: nothing, since a thread there has no queue; the window
// installs its pump.
void DispatchThreadMessages();

}  // namespace vantrel
