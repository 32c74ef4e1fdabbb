// The Windows side of RunOnGuiThread (GuiThreadCall.h): a worker's call is a
// private message sent to the window, which the window's thread carries out
// while the worker waits in SendMessageW.
#pragma once

#include "platform/WindowsHeaders.h"

namespace vantrel {

inline constexpr UINT kGuiCallMessage = WM_APP + 1;

// The window whose thread carries out the calls from now on. Clearing it
// (nullptr) only clears `window` itself: a newer window keeps its calls.
void SetGuiCallWindow(HWND window);
void ClearGuiCallWindow(HWND window);

// For the window procedure, on kGuiCallMessage.
LRESULT RunGuiCall(LPARAM call);

}  // namespace vantrel
