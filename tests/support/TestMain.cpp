// Every test program runs with a QApplication on the main thread: the window
// tests need one, and the script engine needs a QCoreApplication to exist.
#include <QApplication>
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/components/Components.h"

int main(int argc, char** argv) {
  vantrel::RegisterBuiltInComponents();
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
