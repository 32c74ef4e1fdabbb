// The display scale a window is drawn at, and lengths of the control table
// (given at 96 dpi) at that scale. The per-monitor calls exist from Windows 10
// 1607 on; they are looked up at run time rather than imported, so that the
// programs still start on older systems, which scale by the system's dpi.
//
// Wine 8 has the calls but one scale for every monitor, the system's, read
// from HKCU\Control Panel\Desktop\LogPixels when a program starts: a window
// there keeps its scale while it lives.
#pragma once

#include "platform/WindowsHeaders.h"

namespace vantrel {

inline constexpr UINT kBaseDpi = 96;

// The dpi of the monitor the window is on, or the system's.
UINT WindowDpi(HWND window);
// The dpi the system's stock fonts are made for.
UINT SystemDpi();
// The outer rectangle of a window with `style` whose client area is `client`, at `dpi`.
RECT OuterRect(RECT client, DWORD style, DWORD exStyle, UINT dpi);

inline int ScaledToDpi(int length, UINT dpi) {
  return MulDiv(length, static_cast<int>(dpi), static_cast<int>(kBaseDpi));
}

}  // namespace vantrel
