#include "platform/gui/Screenshot.h"

#include "platform/WindowsHeaders.h"

#include <cstdio>
#include <string>
#include <utility>

#include "platform/gui/ScreenshotSettle.h"
#include "platform/gui/win32/GdiObject.h"
#include "platform/gui/win32/PngPicture.h"

namespace vantrel {

namespace {

// The one picture a process takes; GUI thread only.
struct PendingPicture {
  std::string path;
  ULONGLONG started = 0;
  bool settled = false;
  UINT_PTR timer = 0;
};
PendingPicture pending;

// The window RunWindow shows: the thread's shown top-level window that no
// other window owns, so never a message box. A callback of its own, not a
// lambda: 32-bit Windows calls it with the stdcall convention.
BOOL CALLBACK TakeShownWindow(HWND window, LPARAM result) noexcept {
  if (!IsWindowVisible(window) || GetWindow(window, GW_OWNER) != nullptr)
    return TRUE;
  *reinterpret_cast<HWND*>(result) = window;
  return FALSE;
}

HWND ThreadWindow() {
  HWND found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), TakeShownWindow, reinterpret_cast<LPARAM>(&found));
  return found;
}

std::wstring WidePath(const std::string& path) {
  const int size =
      MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  std::wstring wide(size > 0 ? size : 0, L'\0');
  if (size > 0)
    MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), wide.data(), size);
  return wide;
}

// The window's client area as it is on the screen; the frame is the window
// manager's, and the Linux picture leaves it out too.
bool SaveWindow(HWND window, const std::string& path) {
  RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  RECT bounds{};
  if (!GetClientRect(window, &bounds))
    return false;
  const ClientDc clientDc(window);
  if (clientDc.Get() == nullptr)
    return false;
  BgrPixels pixels;
  pixels.width = static_cast<UINT>(bounds.right - bounds.left);
  pixels.height = static_cast<UINT>(bounds.bottom - bounds.top);
  pixels.stride = (pixels.width * 3 + 3) & ~3u;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = static_cast<LONG>(pixels.width);
  info.bmiHeader.biHeight = -static_cast<LONG>(pixels.height);  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const GdiObject<HBITMAP> bitmap(
      CreateDIBSection(clientDc.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap)
    return false;
  {
    const MemoryDc memoryDc(clientDc.Get(), bitmap.Get());
    if (memoryDc.Get() == nullptr ||
        !BitBlt(memoryDc.Get(), 0, 0, static_cast<int>(pixels.width),
                static_cast<int>(pixels.height), clientDc.Get(), 0, 0, SRCCOPY)) {
      return false;
    }
  }
  GdiFlush();
  pixels.bytes = static_cast<const BYTE*>(bits);
  return SavePng(pixels, WidePath(path));
}

// Each poll: once the picture is due, the picture and the window's close.
void CALLBACK OnPoll(HWND, UINT, UINT_PTR, DWORD) noexcept {
  const auto waited = static_cast<long long>(GetTickCount64() - pending.started);
  if (!ScreenshotDue(waited, pending.settled))
    return;
  KillTimer(nullptr, std::exchange(pending.timer, 0));
  const HWND window = ThreadWindow();
  if (window == nullptr) {
    std::fputs("no shown window to save\n", stderr);
    return;
  }
  if (!SaveWindow(window, pending.path))
    std::fprintf(stderr, "cannot save %s\n", pending.path.c_str());
  PostMessageW(window, WM_CLOSE, 0, 0);
}

}  // namespace

// The window is found by its thread, whatever class hosts it.
void ScreenshotWhenSettled(WindowHost&, const std::string& path) {
  if (pending.timer != 0)
    return;
  pending.path = path;
  pending.started = GetTickCount64();
  pending.timer = SetTimer(nullptr, 0, kScreenshotPollMilliseconds, OnPoll);
}

}  // namespace vantrel
