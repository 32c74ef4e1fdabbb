/*
 * Keeps one process-wide hook in an atomic pointer. The release store and the acquire load let any
 * thread see a hook that another thread installed.
 */
#include "platform/winhttp/WinHttpHook_linux.h"

#include <atomic>

namespace vantrel {

namespace {

std::atomic<WinHttpHook> installed{nullptr};

}  // namespace

void InstallWinHttpHook(WinHttpHook hook) {
  installed.store(hook, std::memory_order_release);
}

WinHttpHook InstalledWinHttpHook() {
  return installed.load(std::memory_order_acquire);
}

}  // namespace vantrel
