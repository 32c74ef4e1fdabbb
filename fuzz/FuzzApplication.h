// The script engine needs an application object; a fuzz target has no main()
// of its own under libFuzzer, so the first input makes one.
#pragma once

#include <QCoreApplication>

namespace vantrel {

inline void EnsureApplication() {
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app =
      QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
  (void)app;
}

}  // namespace vantrel
