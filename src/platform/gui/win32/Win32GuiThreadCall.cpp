#include "platform/gui/GuiThreadCall.h"

#include <atomic>

#include "platform/gui/win32/GuiCalls.h"

namespace vantrel {

namespace {

std::atomic<HWND> guiWindow{nullptr};

struct GuiCall {
  const std::function<void()>* work;
  bool ran = false;
};

}  // namespace

void SetGuiCallWindow(HWND window) {
  guiWindow = window;
}

void ClearGuiCallWindow(HWND window) {
  guiWindow.compare_exchange_strong(window, nullptr);
}

LRESULT RunGuiCall(LPARAM call) {
  auto* guiCall = reinterpret_cast<GuiCall*>(call);
  (*guiCall->work)();
  guiCall->ran = true;
  return 1;
}

bool RunOnGuiThread(const std::function<void()>& work) {
  const HWND window = guiWindow.load();
  if (window == nullptr)
    return false;
  DWORD process = 0;
  const DWORD thread = GetWindowThreadProcessId(window, &process);
  // A handle of a window that is gone may name another process's window.
  if (thread == 0 || process != GetCurrentProcessId())
    return false;
  if (thread == GetCurrentThreadId()) {
    work();
    return true;
  }
  // SendMessageW returns once the window's thread has run the call, or at
  // once when the window is gone; `ran` tells the two apart.
  GuiCall call{&work};
  SendMessageW(window, kGuiCallMessage, 0, reinterpret_cast<LPARAM>(&call));
  return call.ran;
}

}  // namespace vantrel
