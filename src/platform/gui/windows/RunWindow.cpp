#include "platform/gui/RunWindow.h"

#include "platform/codepage/WindowsHeaders.h"
// After windows.h, which it needs.
#include <objbase.h>

#include <cstdio>
#include <cstdlib>

#include "platform/components/ScriptHost.h"
#include "platform/gui/windows/MainWindow.h"

namespace vantrel {

void RunWindow(int, char**, const WindowEvents& events) {
  // The GUI thread is a single-threaded apartment, as the imaging
  // component that decodes the logo expects of a window's thread.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // Never destroyed: workers may still be waiting for it when the loop ends.
  auto* window = new MainWindow(events);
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
