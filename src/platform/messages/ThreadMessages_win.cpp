/*
 * Drains every message already queued for the calling thread without blocking, translating and
 * dispatching each.
 */
#include "platform/messages/ThreadMessages.h"

#include <windows.h>

namespace vantrel {

void DispatchThreadMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace vantrel
