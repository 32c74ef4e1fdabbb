/*
 * Defines DispatchThreadMessages for this build; a call returns at once.
 */
#include "platform/messages/ThreadMessages.h"

namespace vantrel {

void DispatchThreadMessages() {}

}  // namespace vantrel
