#include "platform/gui/RunWindow.h"

#include "platform/WindowsHeaders.h"
// After windows.h, which it needs.
#include <objbase.h>

#include <cstdio>
#include <cstdlib>

#include "platform/com/Com.h"
#include "platform/components/ScriptHost.h"
#include "platform/gui/win32/Win32MainWindow.h"

namespace vantrel {

void RunWindow(int, char**, const WindowEvents& events) {
  // The GUI thread is a single-threaded apartment, as the imaging
  // component that decodes the logo expects of a window's thread.
  const ComEntry com;
  // Never destroyed: workers may still be waiting for it when the loop ends.
  auto* window = new Win32MainWindow(events);
  if (window->Handle() == nullptr)
    std::_Exit(1);
  window->QuitWhenDestroyed();
  window->Show();
  if (events.shown)
    events.shown(*window);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // Nothing may be torn down under a waiting worker: the process ends here
  // without running any destructor.
  ScriptHost::StopStarting();
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(0);
}

}  // namespace vantrel
