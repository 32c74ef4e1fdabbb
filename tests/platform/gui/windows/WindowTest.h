// Helpers of the Win32 window tests: the window made on the test's own thread
// with the real click handlers, pumping its messages while waiting, reading
// the controls as the platform holds them, and GBK literals.
#pragma once

#include "platform/WindowsHeaders.h"

#include <oleacc.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "../WindowProbes.h"
#include "app/QueryWindow.h"
#include "platform/KernelHandle_win.h"
#include "platform/codepage/CodePage.h"
#include "platform/com/Com.h"
#include "platform/com/ComPtr_win.h"
#include "platform/gui/ControlTable.h"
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

// The text a box shows, as the control holds it.
inline std::u16string ShownText(Win32MainWindow& window, ControlId id) {
  return ControlText(window.Control(id));
}

// An empty selection at the end of the box's text.
inline bool CaretAtEnd(Win32MainWindow& window, ControlId id) {
  const HWND edit = window.Control(id);
  DWORD start = 0, end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return start == end && end == static_cast<DWORD>(GetWindowTextLengthW(edit));
}

// A character typed into the box, as the user types it.
inline void TypeAtEnd(Win32MainWindow& window, ControlId id) {
  SendMessageW(window.Control(id), WM_CHAR, L't', 0);
}

// The lines the log box shows.
inline int LogLineCount(Win32MainWindow& window) {
  return static_cast<int>(SendMessageW(window.Control(kLogBox), EM_GETLINECOUNT, 0, 0));
}

// Where the caret of a box is, in the control's own places; -1 for a
// selection where an empty one was expected.
inline int CaretOf(Win32MainWindow& window, ControlId id) {
  DWORD start = 0, end = 0;
  SendMessageW(window.Control(id), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
               reinterpret_cast<LPARAM>(&end));
  return start == end ? static_cast<int>(end) : -1;
}

// How many random texts the edit tests take: fewer under Wine, whose edit
// control is slower.
inline constexpr int kRandomEditRounds = 300;

namespace accessible {

inline VARIANT Self() {
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  return self;
}

// A BSTR property as a text; empty when there is none.
template <class Getter>
std::u16string Text(Getter get) {
  BSTR text = nullptr;
  if (FAILED(get(&text)) || text == nullptr)
    return u"";
  std::u16string result(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
  SysFreeString(text);
  return result;
}

}  // namespace accessible

inline AccessibleRead ReadAccessible(Win32MainWindow& window, ControlId id) {
  const ComEntry com;
  const HWND control = window.Control(id);
  ComPtr<IAccessible> object;
  AccessibleRead read;
  if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT),
                                        __uuidof(IAccessible), object.PutVoid())) ||
      !object)
    return read;
  using accessible::Self;
  using accessible::Text;
  read.found = true;
  read.name = Text([&](BSTR* out) { return object->get_accName(Self(), out); });
  read.value = Text([&](BSTR* out) { return object->get_accValue(Self(), out); });
  read.description = Text([&](BSTR* out) { return object->get_accDescription(Self(), out); });
  VARIANT role;
  VariantInit(&role);
  if (object->get_accRole(Self(), &role) == S_OK && role.vt == VT_I4) {
    switch (role.lVal) {
      case ROLE_SYSTEM_TEXT:
        read.role = AccessibleRole::EditableText;
        break;
      case ROLE_SYSTEM_PUSHBUTTON:
        read.role = AccessibleRole::PushButton;
        break;
      case ROLE_SYSTEM_STATICTEXT:
        read.role = AccessibleRole::StaticText;
        break;
      default:
        break;
    }
  }
  HWND found = nullptr;
  read.isTheControl = WindowFromAccessibleObject(object.Get(), &found) == S_OK && found == control;
  return read;
}

inline void FocusOn(Win32MainWindow& window, ControlId id) {
  SetFocus(window.Control(id));
}

inline bool HasFocus(Win32MainWindow& window, ControlId id) {
  return GetFocus() == window.Control(id);
}

// Tab, or Shift+Tab, as the user types it into the control that has the focus.
inline void PressTab(Win32MainWindow&, bool back) {
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_SHIFT] = back ? 0x80 : 0;
  SetKeyboardState(keys);
  const HWND focus = GetFocus();
  SendMessageW(focus, WM_KEYDOWN, VK_TAB, 0);
  SendMessageW(focus, WM_CHAR, VK_TAB, 0);
  keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
}

inline bool IsShown(Win32MainWindow& window, ControlId id) {
  return IsWindowVisible(window.Control(id)) != FALSE;
}

// The control under a point of the window's client area; none where there is
// none.
inline std::optional<ControlId> ControlAt(Win32MainWindow& window, int x, int y) {
  const HWND child = ChildWindowFromPointEx(window.Handle(), POINT{x, y}, CWP_ALL);
  for (const ControlLayout& c : WindowControlTable()) {
    if (window.Control(c.id) == child)
      return c.id;
  }
  return std::nullopt;
}

// Esc pressed in a control, as the user presses it there.
inline void PressEsc(Win32MainWindow& window, ControlId id) {
  SendMessageW(window.Control(id), WM_KEYDOWN, VK_ESCAPE, 0);
}

// The window is gone, and its owner knows it.
inline bool IsClosed(Win32MainWindow& window) {
  return window.Handle() == nullptr;
}

inline void ClickQueryButton(Win32MainWindow& window) {
  SendMessageW(window.Control(kQueryButton), BM_CLICK, 0, 0);
}

// As typed: the key's character comes from the loop's TranslateMessage.
inline void PressEnterInNumberBox(Win32MainWindow& window) {
  const HWND number = window.Control(kNumberBox);
  SetFocus(number);
  PostMessageW(number, WM_KEYDOWN, VK_RETURN, 1);
}

namespace message_box {

// Filled by a timer of the GUI thread, which runs inside the box's own
// message loop and then presses its OK button.
inline SeenMessageBox* seen = nullptr;
inline HWND owner = nullptr;

inline BOOL CALLBACK Find(HWND window, LPARAM found) noexcept {
  wchar_t className[16] = {};
  GetClassNameW(window, className, 16);
  if (lstrcmpW(className, L"#32770") != 0 || !IsWindowVisible(window))
    return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

inline void CALLBACK Read(HWND, UINT, UINT_PTR timer, DWORD) noexcept {
  HWND box = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), Find, reinterpret_cast<LPARAM>(&box));
  if (box == nullptr || seen == nullptr)
    return;
  KillTimer(nullptr, timer);
  seen->seen = true;
  seen->caption = ControlText(box);
  seen->text = ControlText(GetDlgItem(box, 0xFFFF));  // the box's message
  // The icon is the one static that shows an icon.
  const HICON information = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_INFORMATION));
  for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON && IsWindowVisible(child))
      seen->informationIcon =
          reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0)) == information;
  }
  auto visible = [&](int id) {
    const HWND button = GetDlgItem(box, id);
    return button != nullptr && IsWindowVisible(button);
  };
  seen->okOnly = visible(IDOK) && !visible(IDCANCEL) && !visible(IDYES) && !visible(IDNO);
  seen->ownedByWindow = GetWindow(box, GW_OWNER) == owner;
  seen->modal = !IsWindowEnabled(owner);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
}

}  // namespace message_box

// Clicks the query button; a timer reads the message box the click shows and
// presses its OK. The window takes input again once the box is gone.
inline SeenMessageBox ClickThroughMessageBox(Win32MainWindow& window) {
  SeenMessageBox seen;
  message_box::seen = &seen;
  message_box::owner = window.Handle();
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, message_box::Read);
  window.Click();
  KillTimer(nullptr, timer);
  message_box::seen = nullptr;
  seen.modal = seen.modal && IsWindowEnabled(window.Handle());
  return seen;
}

}  // namespace vantrel
