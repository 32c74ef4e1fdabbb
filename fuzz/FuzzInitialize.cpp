// libFuzzer's start-up hook, which the corpus replay calls too: the
// components that the targets create are registered once, before any input.
#include "platform/components/Components.h"

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  vantrel::RegisterBuiltInComponents();
  return 0;
}
