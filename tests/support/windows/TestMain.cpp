// Every Windows test program's main(): the built-in components registered,
// as the programs register them, before GoogleTest runs.
#include <gtest/gtest.h>

#include "platform/components/Components.h"

int main(int argc, char** argv) {
  vantrel::RegisterBuiltInComponents();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
