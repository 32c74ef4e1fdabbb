#include "platform/messages/ProcessEvents.h"

#include <atomic>

#include "platform/messages/ThreadMessages.h"

namespace vantrel {

namespace {

std::atomic<MessagePump> installed{nullptr};

}  // namespace

void ProcessEvents() {
  if (MessagePump pump = installed.load(std::memory_order_acquire))
    pump();
  else
    DispatchThreadMessages();
}

void InstallMessagePump(MessagePump pump) {
  installed.store(pump, std::memory_order_release);
}

}  // namespace vantrel
