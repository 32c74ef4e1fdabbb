#include "platform/com/Com.h"

#include "platform/com/ComponentRegistry.h"

namespace vantrel {
namespace {

thread_local int nesting = 0;

}  // namespace
}  // namespace vantrel

// The Windows names stay global, as the platform declares them.
using namespace vantrel;

long CoInitialize(void*) {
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

std::shared_ptr<Dispatch> CreateComponent(std::u16string_view progId) {
  if (nesting <= 0)
    return nullptr;
  ComponentFactory factory = FindComponent(progId);
  return factory ? factory() : nullptr;
}

}  // namespace vantrel
