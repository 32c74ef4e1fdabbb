// Per-thread COM entry and exit, and the registry of components by ProgID.
//
// CoInitialize/CoUninitialize keep a nesting count per thread. A component
// can only be created on a thread whose count is above zero, as on the
// platform, so a missing entry shows up as a failed creation. On Windows
// they are the platform's own.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "platform/com/Dispatch.h"

#ifdef _WIN32
#include "platform/WindowsHeaders.h"
// After windows.h, which it needs.
#include <objbase.h>
#else
inline constexpr long S_OK = 0;
inline constexpr long S_FALSE = 1;

// S_OK for the first entry of the thread, S_FALSE for a nested one.
long CoInitialize(void* pvReserved);
// Leaves one level; below zero it does nothing.
void CoUninitialize();
#endif

namespace vantrel {

// The calling thread's nesting count.
int ComNestingCount();

// One entry of the calling thread into COM, left when its owner goes. An
// entry the system refused (the thread is in another apartment) is not left.
class ComEntry {
 public:
  ComEntry() noexcept : entered_(CoInitialize(nullptr) >= 0) {}
  ComEntry(const ComEntry&) = delete;
  ComEntry& operator=(const ComEntry&) = delete;
  ~ComEntry() {
    if (entered_)
      CoUninitialize();
  }

 private:
  bool entered_;
};

using ComponentFactory = std::function<std::shared_ptr<Dispatch>()>;
// Registers (or replaces) a component; ProgIDs compare without case. A
// registered component comes before the system's of the same ProgID.
void RegisterComponent(std::u16string_view progId, ComponentFactory factory);
// Null when the ProgID is unknown, the factory fails, or the thread has not
// entered COM. On Windows a ProgID nobody registered is the system's.
std::shared_ptr<Dispatch> CreateComponent(std::u16string_view progId);

}  // namespace vantrel
