// Helpers of the Win32 window tests: the window made on the test's own thread
// with the real click handlers, pumping its messages while waiting, reading
// the controls as the platform holds them, and GBK literals.
#pragma once

#include "platform/WindowsHeaders.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "app/QueryWindow.h"
#include "platform/codepage/CodePage.h"
#include "platform/gui/win32/GdiObject.h"
#include "platform/gui/win32/Win32MainWindow.h"
#include "platform/messages/ThreadMessages.h"
#include "support/Gbk.h"

namespace vantrel {

// Dispatches the thread's messages (and the calls workers send) until `done`
// holds; false after the time-out.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    DispatchThreadMessages();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
  return true;
}

inline void PumpFor(int ms) {
  PumpUntil([] { return false; }, ms);
}

// The window the tests of both systems make (WindowUnderTest.h).
using TestedWindow = Win32MainWindow;

inline std::unique_ptr<Win32MainWindow> MakeQueryWindow(QueryRoutine query) {
  auto window = std::make_unique<Win32MainWindow>(QueryWindowEvents(std::move(query)));
  window->Show();
  return window;
}

// The control's text as the platform holds it.
inline std::u16string ControlText(HWND control) {
  std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, u'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(
      control, reinterpret_cast<wchar_t*>(text.data()), static_cast<int>(text.size()))));
  return text;
}

inline std::u16string Wide(std::string_view utf8) {
  return GbkToWide(Gbk(utf8));
}

// The pixels of `rect` (in `window`'s client coordinates) that have `colour`.
inline int PixelsOf(HWND window, const RECT& rect, COLORREF colour) {
  const ClientDc dc(window);
  int count = 0;
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right; ++x) count += GetPixel(dc.Get(), x, y) == colour;
  }
  return count;
}

inline RECT ClientRect(HWND window) {
  RECT rect;
  GetClientRect(window, &rect);
  return rect;
}

// Owner of a kernel handle.
class OwnedHandle {
 public:
  explicit OwnedHandle(HANDLE handle = nullptr) : handle_(handle) {}
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  ~OwnedHandle() {
    if (handle_ != nullptr)
      CloseHandle(handle_);
  }
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace vantrel
