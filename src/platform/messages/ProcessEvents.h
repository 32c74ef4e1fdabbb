// Dispatches the calling thread's pending window messages while it waits.
// The window installs the dispatcher when it is created, so code below the
// window reaches it without knowing the window; with none installed the
// system's own dispatch runs (ThreadMessages.h). Safe on any thread.
#pragma once

namespace vantrel {

void ProcessEvents();

using MessagePump = void (*)();
// Replaces the dispatcher; nullptr removes it.
void InstallMessagePump(MessagePump pump);

}  // namespace vantrel
