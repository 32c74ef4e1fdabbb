/*
 * Keeps a per-thread COM nesting count and a process-wide registry of component factories keyed by
 * ProgID. CoInitialize and CoUninitialize move the count. CreateComponent refuses while the count
 * is zero; otherwise it copies a matching factory under the registry mutex and calls it.
 */
#include "platform/com/Com.h"

#include <mutex>
#include <string>
#include <vector>

namespace vantrel {
namespace {

thread_local int nesting = 0;

struct Registry {
  std::mutex mutex;
  std::vector<std::pair<std::u16string, ComponentFactory>> entries;
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;  // never destroyed: workers may outlive main()
  return *registry;
}

}  // namespace
}  // namespace vantrel

// The Windows names stay global, as the platform declares them.
using namespace vantrel;

long CoInitialize(void*) {
  // Post-increment: only the call that finds the count at zero reports S_OK.
  return nesting++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
  if (nesting > 0)
    --nesting;
}

namespace vantrel {

int ComNestingCount() {
  return nesting;
}

void RegisterComponent(std::u16string_view progId, ComponentFactory factory) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  for (auto& entry : r.entries) {
    if (SameName(entry.first, progId)) {
      entry.second = std::move(factory);
      return;
    }
  }
  r.entries.emplace_back(std::u16string(progId), std::move(factory));
}

std::shared_ptr<Dispatch> CreateComponent(std::u16string_view progId) {
  if (nesting <= 0)
    return nullptr;
  ComponentFactory factory;
  {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    for (const auto& entry : r.entries) {
      if (SameName(entry.first, progId))
        factory = entry.second;
    }
  }
  // The factory runs after the lock is released, so it may itself register or create components
  // without deadlock.
  return factory ? factory() : nullptr;
}

}  // namespace vantrel
