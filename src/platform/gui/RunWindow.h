// Runs the program's one window: initialises the GUI layer, creates and shows
// the window (its created event runs before it is shown) and runs the message
// loop on the calling thread.
//
// When the window is closed the process ends at once with code 0, taking any
// running worker with it: RunWindow never returns. Only argv[0] reaches Qt.
#pragma once

#include <functional>

#include "platform/gui/WindowHost.h"

namespace vantrel {

struct WindowEvents {
  std::function<void(WindowHost&)> created;
  // The query button's click, and Enter in the tracking-number field.
  std::function<void(WindowHost&)> queryClicked;
  // Once the window is shown, before the message loop starts.
  std::function<void(WindowHost&)> shown;
};

[[noreturn]] void RunWindow(int argc, char** argv, const WindowEvents& events);

}  // namespace vantrel
