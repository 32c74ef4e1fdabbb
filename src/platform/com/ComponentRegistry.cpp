/*
 * Holds a process-wide list of ProgID and factory pairs under one mutex. Registering a name that
 * SameName already matches replaces its factory, so names stay unique. Lookup returns a copy of
 * the match, or an empty factory.
 */
#include "platform/com/ComponentRegistry.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vantrel {

namespace {

struct Registry {
  std::mutex mutex;
  std::vector<std::pair<std::u16string, ComponentFactory>> entries;
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;  // never destroyed: workers may outlive main()
  return *registry;
}

}  // namespace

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

ComponentFactory FindComponent(std::u16string_view progId) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  for (const auto& entry : r.entries) {
    if (SameName(entry.first, progId))
      return entry.second;
  }
  return ComponentFactory();
}

}  // namespace vantrel
