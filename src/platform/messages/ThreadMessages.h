// The system's own message dispatch for the calling thread, which
// ProcessEvents runs.
#pragma once

namespace vantrel {

// Windows: every message already in the thread's queue is translated and
// dispatched. Linux: the thread's pending Qt events, once the program has a
// QCoreApplication, whether or not a window exists.
void DispatchThreadMessages();

}  // namespace vantrel
