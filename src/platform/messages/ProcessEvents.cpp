/*
 * Passes ProcessEvents straight on to this platform's DispatchThreadMessages.
 */
#include "platform/messages/ProcessEvents.h"

#include "platform/messages/ThreadMessages.h"

namespace vantrel {

void ProcessEvents() {
  DispatchThreadMessages();
}

}  // namespace vantrel
