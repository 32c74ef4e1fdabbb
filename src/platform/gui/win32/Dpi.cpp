/*
 * Finds the dpi a window is drawn at and the outer rectangle around a client area, using the
 * per-monitor user32 calls where they exist and system-wide values otherwise.
 */
#include "platform/gui/win32/Dpi.h"

#include "platform/gui/win32/GdiObject.h"

namespace vantrel {

namespace {

using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiCall = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

template <class Call>
Call User32Call(const char* name) {
  // GetModuleHandleW does not load user32; a missing module or export gives nullptr.
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (user32 == nullptr)
    return nullptr;
  // Through the generic function type, which converts to any without a warning.
  return reinterpret_cast<Call>(reinterpret_cast<void (*)()>(GetProcAddress(user32, name)));
}

}  // namespace

UINT SystemDpi() {
  const ClientDc screen(nullptr);
  const int dpi = screen.Get() != nullptr ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 0;
  // A screen DC that cannot be had, or reports 0, gives the base 96 dpi.
  return dpi > 0 ? static_cast<UINT>(dpi) : kBaseDpi;
}

UINT WindowDpi(HWND window) {
  // Looked up once per process.
  static const auto getDpiForWindow = User32Call<GetDpiForWindowCall>("GetDpiForWindow");
  if (getDpiForWindow != nullptr) {
    if (const UINT dpi = getDpiForWindow(window); dpi != 0)
      return dpi;
  }
  return SystemDpi();
}

RECT OuterRect(RECT client, DWORD style, DWORD exStyle, UINT dpi) {
  static const auto adjustForDpi =
      User32Call<AdjustWindowRectExForDpiCall>("AdjustWindowRectExForDpi");
  // Falls back to the system-dpi call also when the per-monitor one fails; both assume no menu.
  if (adjustForDpi == nullptr || !adjustForDpi(&client, style, FALSE, exStyle, dpi))
    AdjustWindowRectEx(&client, style, FALSE, exStyle);
  return client;
}

}  // namespace vantrel
