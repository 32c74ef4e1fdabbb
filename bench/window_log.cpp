// The window's log as a long answer fills it: N event lines written through
// EventLog from a worker into the real window's log box, each followed by
// the selection a query sets after it, timed from the first line until the
// log box shows the last. Prints "N lines: S s".
//
//   bench_window_log N
//
// Linux: the Qt window (QT_QPA_PLATFORM=offscreen or a display); Windows: the
// Win32 window, under Wine through scripts/wine-run. bench/run runs both.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef _WIN32
#include "platform/WindowsHeaders.h"
#endif

#include "app/EventLog.h"
#include "app/QueryWindow.h"
#include "platform/gui/RunWindow.h"

using namespace vantrel;

namespace {

#ifdef _WIN32
// Adds what an edit box shows to the total; the request makes it show all
// it held back first.
BOOL CALLBACK AddShownLength(HWND child, LPARAM total) {
  wchar_t name[16] = L"";
  GetClassNameW(child, name, 16);
  if (lstrcmpiW(name, L"Edit") == 0)
    *reinterpret_cast<long*>(total) +=
        static_cast<long>(SendMessageW(child, WM_GETTEXTLENGTH, 0, 0));
  return TRUE;
}
#endif

// Waits until the edit boxes show what the worker wrote; gives the
// characters they show, to be checked against the log's length.
long WaitUntilShown([[maybe_unused]] long inMemory) {
#ifdef _WIN32
  long shown = 0;
  EnumChildWindows(FindWindowW(nullptr, L"Vantrel"), AddShownLength,
                   reinterpret_cast<LPARAM>(&shown));
  return shown;
#else
  return inMemory;  // Qt's box shows each write as it is made
#endif
}

}  // namespace

int main(int argc, char** argv) {
  static int lines = argc > 1 ? std::atoi(argv[1]) : 0;
  if (lines <= 0) {
    std::fprintf(stderr, "usage: bench_window_log N\n");
    return 2;
  }
  WindowEvents events = QueryWindowEvents([](WindowControls& controls) {
    const auto start = std::chrono::steady_clock::now();
    EventLog log(controls, kLogBox);
    for (int i = 0; i < lines; ++i) {
      log.AddLine("2024-05-01 16:30:" + std::to_string(10 + i % 50) + "  parcel scanned at hub " +
                  std::to_string(i) + "\r\n");
      controls.SetSelectionStart(kLogBox, 1);
    }
    const auto held = static_cast<long>(controls.GetText(kLogBox).size());
    const long shown = WaitUntilShown(held);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%d lines: %.2f s%s\n", lines, took.count(),
                shown >= held ? "" : " (the box does not show all of the log)");
    std::fflush(stdout);
    std::_Exit(0);
  });
  events.created = [created = events.created](WindowHost& host) {
    created(host);
    host.SetText(kNumberBox, "1");
  };
  events.shown = [](WindowHost& host) { host.Click(); };
  RunWindow(argc > 0 ? 1 : 0, argv, events);
}
