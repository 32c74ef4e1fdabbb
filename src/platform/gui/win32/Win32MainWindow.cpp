/*
 * Builds and runs the program's main window: a fixed-size top-level window whose child controls
 * come from WindowControlTable, placed and given fonts at the window's dpi. WindowProcedure finds
 * the object through GWLP_USERDATA (set at WM_NCCREATE, cleared at WM_NCDESTROY) and passes each
 * message to Receive. The window handles clicks, colours, the owner-drawn logo, dpi changes, focus
 * and calls sent from other threads. Most controls are subclassed through ControlProcedure, which
 * flushes edit boxes before their text is touched and routes Tab, Escape and Return to TakeKey.
 * link_ is shared with worker threads and loses its window pointer once the window is destroyed.
 */
#include "platform/gui/win32/Win32MainWindow.h"

// After windows.h, which they need.

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/codepage/CodePage.h"
#include "platform/gui/ControlTable.h"
#include "platform/gui/win32/AccessibleControl.h"
#include "platform/gui/win32/Dpi.h"
#include "platform/gui/win32/GuiCalls.h"
#include "platform/gui/win32/PngPicture.h"

namespace vantrel {

namespace {

// A control's window and its own procedure, kept by the control while ours
// comes first: the plain way of subclassing, which needs no common-controls
// library of a given version (nor a manifest asking for one).
const wchar_t kOwnerProperty[] = L"VantrelOwner";
// ControlProcedure calls this procedure for every message, and puts it back at WM_NCDESTROY.
const wchar_t kProcedureProperty[] = L"VantrelProcedure";

// There is no sizing border or maximize box, so the user cannot resize the window; only
// SetWindowPos calls in this code change its size.
constexpr DWORD kWindowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// ControlProcedure subtracts this from GetDlgCtrlID to get back the ControlId, so id 3 becomes
// child id 1003 and back again.
constexpr int kFirstChildId = 1000;

// ControlId values index controls_, boxes_, fonts_ and backgrounds_ directly.
std::size_t IndexOf(ControlId id) {
  return static_cast<std::size_t>(id);
}

const wchar_t* Chars(const std::u16string& wide) {
  return reinterpret_cast<const wchar_t*>(wide.c_str());
}

// The program's literals are UTF-8; the platform's texts come from GBK.
std::u16string WideLiteral(const char* utf8) {
  return GbkToWide(GbkFromUtf8(utf8));
}

// Takes 0xRRGGBB, so 0x336699 gives red 0x33, green 0x66 and blue 0x99. COLORREF keeps red in its
// low byte, which is why the bytes are taken apart rather than cast.
COLORREF FromRgb(int rgb) {
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

TextValue WindowText(HWND control) {
  // The buffer has one extra slot for the terminating null. If the read fails it returns 0, and
  // the text comes back empty.
  std::u16string wide(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, u'\0');
  const int read = GetWindowTextW(control, reinterpret_cast<wchar_t*>(wide.data()),
                                  static_cast<int>(wide.size()));
  wide.resize(static_cast<std::size_t>(std::max(read, 0)));
  return WideToGbk(wide);
}

// A negative height asks for a character height of that many pixels rather than a cell height.
HFONT MakeFont(int pixels) {
  // GB2312_CHARSET: where the face is missing, the platform picks one that
  // draws Chinese.
  return CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, Chars(WideLiteral(kWindowFontFamily)));
}

// The stock font at `dpi`: itself at the dpi it is made for.
HFONT StockFontAt(UINT dpi) {
  LOGFONTW font{};
  const UINT systemDpi = SystemDpi();
  // Null at the system dpi, where the caller's fallback to the stock font is already correct, and
  // null when the stock font cannot be read.
  if (dpi == systemDpi || !GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font))
    return nullptr;
  // Scales the height by dpi/systemDpi, so -12 at 96 becomes -18 at 144. A width of 0 lets the
  // font mapper pick the width that matches.
  font.lfHeight = MulDiv(font.lfHeight, static_cast<int>(dpi), static_cast<int>(systemDpi));
  font.lfWidth = 0;
  return CreateFontIndirectW(&font);
}

RECT PlaceAt(const ControlLayout& layout, UINT dpi) {
  // Edges scaled, not sizes: neighbours stay neighbours.
  return RECT{ScaledToDpi(layout.left, dpi), ScaledToDpi(layout.top, dpi),
              ScaledToDpi(layout.left + layout.width, dpi),
              ScaledToDpi(layout.top + layout.height, dpi)};
}

}  // namespace

// Child window ids are kFirstChildId plus the ControlId, and ControlProcedure reverses this.
int ChildWindowId(ControlId id) {
  return kFirstChildId + static_cast<int>(id);
}

// link_ is created before the window so worker threads can share it. window_ is filled in by
// WindowProcedure during CreateWindowExW, not from its return value.
Win32MainWindow::Win32MainWindow(WindowEvents events)
    : events_(std::move(events)), dpi_(kBaseDpi), link_(std::make_shared<QueryLink>()) {
  link_->window = this;
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  // A function-local static, so the class is registered once per process, on the first
  // construction.
  static const ATOM windowClass = [instance] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClassName;
    return RegisterClassExW(&windowClass);
  }();
  (void)windowClass;

  // The client area is the table's; the window is centred by its nominal
  // outer size, whatever the frame this system draws.
  RECT frame{0, 0, kClientWidth, kClientHeight};
  // Grows the client rectangle to the outer size at the 96 dpi the window is first made at.
  AdjustWindowRectEx(&frame, kWindowStyle, FALSE, 0);
  const int left = (GetSystemMetrics(SM_CXSCREEN) - kOuterWidth) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - kOuterHeight) / 2;
  CreateWindowExW(0, kWindowClassName, Chars(WideLiteral(kWindowCaption)), kWindowStyle, left, top,
                  frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance,
                  this);
  // window_ stays null if creation failed. The controls and the GUI-call window are then skipped,
  // but the created event still runs.
  if (window_ != nullptr) {
    // Made at 96 dpi on the monitor it is centred on; that monitor's scale
    // then decides its size and place.
    dpi_ = WindowDpi(window_);
    if (dpi_ != kBaseDpi)
      PlaceCentred();
    CreateControls();
    SetGuiCallWindow(window_);
  }
  if (events_.created)
    events_.created(*this);
}

// DestroyWindow sends WM_DESTROY and WM_NCDESTROY. The link is cleared here as well for the case
// where no window was ever made.
Win32MainWindow::~Win32MainWindow() {
  if (window_ != nullptr)
    DestroyWindow(window_);
  link_->window = nullptr;
}

// Centres by the nominal outer size scaled to dpi_, as the constructor does at 96 dpi, but sizes
// the window by the scaled client area plus this dpi's frame.
void Win32MainWindow::PlaceCentred() {
  const RECT outer =
      OuterRect(RECT{0, 0, ScaledToDpi(kClientWidth, dpi_), ScaledToDpi(kClientHeight, dpi_)},
                kWindowStyle, 0, dpi_);
  const int left = (GetSystemMetrics(SM_CXSCREEN) - ScaledToDpi(kOuterWidth, dpi_)) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - ScaledToDpi(kOuterHeight, dpi_)) / 2;
  SetWindowPos(window_, nullptr, left, top, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32MainWindow::CreateControls() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  for (const ControlLayout& layout : WindowControlTable()) {
    const std::size_t index = IndexOf(layout.id);
    // STATIC is the class for both labels and the picture.
    const wchar_t* className = L"STATIC";
    DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    DWORD exStyle = 0;
    switch (layout.kind) {
      case ControlKind::TransparentLabel:
        style |= SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE;
        break;
      case ControlKind::PictureBox:
        // SS_OWNERDRAW makes the picture arrive as WM_DRAWITEM in Receive.
        style |= SS_OWNERDRAW | WS_BORDER;
        break;
      case ControlKind::EditBox:
        className = L"EDIT";
        style |= ES_AUTOHSCROLL | WS_TABSTOP;
        // The number box gets a flat border, and the other single-line boxes get the sunken client
        // edge.
        if (layout.id == kNumberBox)
          style |= WS_BORDER;
        else
          exStyle |= WS_EX_CLIENTEDGE;
        break;
      case ControlKind::MultiLineEditBox:
        className = L"EDIT";
        // No ES_NOHIDESEL: the selection is hidden while the box has no focus.
        style |= ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_BORDER | WS_TABSTOP;
        break;
      case ControlKind::PushButton:
        className = L"BUTTON";
        style |= BS_PUSHBUTTON | WS_TABSTOP;
        break;
    }
    const RECT place = PlaceAt(layout, dpi_);
    const HWND control = CreateWindowExW(
        exStyle, className, Chars(WideLiteral(layout.initialText)), style, place.left, place.top,
        place.right - place.left, place.bottom - place.top, window_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(ChildWindowId(layout.id))), instance, nullptr);
    // A failed control is stored as null. Control() then returns null, and the methods that use it
    // skip it.
    controls_[index] = control;
    if (control == nullptr)
      continue;

    SetControlFont(layout);
    if (layout.backRgb >= 0)
      backgrounds_[index] = GdiObject<HBRUSH>(CreateSolidBrush(FromRgb(layout.backRgb)));
    if (layout.kind == ControlKind::EditBox || layout.kind == ControlKind::MultiLineEditBox)
      boxes_[index] = std::make_unique<Win32EditBox>(control);
    // Labels and the picture take no keys; a label that assistive technology
    // is told of answers for itself.
    if ((layout.kind != ControlKind::TransparentLabel && layout.kind != ControlKind::PictureBox) ||
        AccessibilityOf(layout.id) != nullptr)
      Subclass(control);
    // A new child window goes below its siblings; a later control of the
    // table lies above the earlier ones.
    SetWindowPos(control, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

// Builds the new font before releasing the old one. WM_SETFONT switches the control first, and
// only then does the move destroy the previous font. In the other order, the control would briefly
// hold a deleted font. When no font is made, the stock font is sent and owned becomes empty.
void Win32MainWindow::SetControlFont(const ControlLayout& layout) {
  const HWND control = Control(layout.id);
  GdiObject<HFONT>& owned = fonts_[IndexOf(layout.id)];
  GdiObject<HFONT> font(layout.fontPixels > 0 ? MakeFont(ScaledToDpi(layout.fontPixels, dpi_))
                                              : StockFontAt(dpi_));
  SendMessageW(control, WM_SETFONT,
               reinterpret_cast<WPARAM>(font ? font.Get() : GetStockObject(DEFAULT_GUI_FONT)),
               TRUE);
  // The control has let go of the font it had.
  owned = std::move(font);
}

// Runs after a dpi change. It repositions every control, remakes its font at dpi_, and stretches
// the logo again for its new size.
void Win32MainWindow::LayOutControls() {
  for (const ControlLayout& layout : WindowControlTable()) {
    const HWND control = Control(layout.id);
    if (control == nullptr)
      continue;
    const RECT place = PlaceAt(layout, dpi_);
    SetWindowPos(control, nullptr, place.left, place.top, place.right - place.left,
                 place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
    SetControlFont(layout);
  }
  DrawLogo();
  InvalidateRect(window_, nullptr, TRUE);
}

void Win32MainWindow::Show() {
  ShowWindow(window_, SW_SHOWNORMAL);
  UpdateWindow(window_);
}

HWND Win32MainWindow::Control(ControlId id) const {
  return controls_[IndexOf(id)];
}

Win32EditBox* Win32MainWindow::BoxOf(ControlId id) const {
  return boxes_[IndexOf(id)].get();
}

// WM_NCCREATE is the first message that carries the object pointer. Until it arrives,
// GWLP_USERDATA is 0 and messages go to DefWindowProcW.
LRESULT CALLBACK Win32MainWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                                  LPARAM lParam) noexcept {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Win32MainWindow*>(
        reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Win32MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr)
    return DefWindowProcW(window, message, wParam, lParam);
  // Detaching here means no later message reaches the object. The children are already destroyed
  // by now, so their handles are dropped.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
    self->controls_.fill(nullptr);
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return self->Receive(message, wParam, lParam);
}

LRESULT Win32MainWindow::Receive(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Sent by RunOnGuiThread from another thread. It runs the work on this thread while the sender
    // waits.
    case kGuiCallMessage:
      return RunGuiCall(lParam);
    case WM_COMMAND: {
      const auto control = reinterpret_cast<HWND>(lParam);
      if (control != nullptr && control == Control(kQueryButton) && HIWORD(wParam) == BN_CLICKED) {
        Click();
        return 0;
      }
      // Passes the change to the edit box that sent it. That box ignores the notifications caused
      // by its own writes.
      if (HIWORD(wParam) == EN_CHANGE) {
        for (std::size_t i = 0; i < controls_.size(); ++i) {
          if (controls_[i] == control && boxes_[i])
            boxes_[i]->Changed();
        }
      }
      return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
      if (HBRUSH brush =
              ColourControl(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam)))
        return reinterpret_cast<LRESULT>(brush);
      // A null brush from ColourControl leaves the control to the default colouring.
      break;
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item.hwndItem == Control(kLogoPicture)) {
        DrawPicture(item);
        return TRUE;
      }
      break;
    }
    // Reaches here when the main window itself holds the focus, rather than a subclassed control.
    case WM_KEYDOWN:
      if (TakeKey(window_, wParam))
        return 0;
      break;
    case WM_DPICHANGED: {
      // The system's rectangle keeps the window on the monitor it moved to.
      const auto& suggested = *reinterpret_cast<const RECT*>(lParam);
      // Both words of wParam carry the new dpi; the high word is the vertical one.
      dpi_ = HIWORD(wParam);
      SetWindowPos(window_, nullptr, suggested.left, suggested.top,
                   suggested.right - suggested.left, suggested.bottom - suggested.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      LayOutControls();
      return 0;
    }
    case WM_ACTIVATE:
      // Remembers which child had the focus when the window is deactivated, so that WM_SETFOCUS
      // can return to it.
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus != nullptr && IsChild(window_, focus))
          focus_ = focus;
      }
      break;
    case WM_SETFOCUS: {
      // The window passes the focus on to its control, the number field first.
      const HWND focus = focus_ != nullptr ? focus_ : Control(kNumberBox);
      if (focus != nullptr && IsWindow(focus))
        SetFocus(focus);
      return 0;
    }
    // Workers holding link_ find no window from now on. ClearGuiCallWindow clears the handle only
    // if it still names this window.
    case WM_DESTROY:
      link_->window = nullptr;
      ClearGuiCallWindow(window_);
      if (quitWhenDestroyed_)
        PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

// SetWindowLongPtrW returns the control's previous procedure, which is kept so that
// ControlProcedure can call it and restore it.
void Win32MainWindow::Subclass(HWND control) {
  SetPropW(control, kOwnerProperty, this);
  SetPropW(control, kProcedureProperty,
           reinterpret_cast<HANDLE>(SetWindowLongPtrW(
               control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ControlProcedure))));
}

LRESULT CALLBACK Win32MainWindow::ControlProcedure(HWND control, UINT message, WPARAM wParam,
                                                   LPARAM lParam) noexcept {
  auto* window = static_cast<Win32MainWindow*>(GetPropW(control, kOwnerProperty));
  const auto procedure = reinterpret_cast<WNDPROC>(GetPropW(control, kProcedureProperty));
  // What a box holds back reaches the control before anything that edits,
  // selects or reads the control's text: input, the clipboard, a text
  // request, any edit-control message, an accessibility client.
  if (Win32EditBox* box = Win32EditBox::Of(control);
      box != nullptr &&
      ((message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
       (message >= WM_LBUTTONDOWN && message <= WM_MOUSELAST) ||
       (message >= EM_GETSEL && message <= EM_GETIMESTATUS) || message == WM_GETTEXT ||
       message == WM_GETTEXTLENGTH || message == WM_PASTE || message == WM_CUT ||
       message == WM_CLEAR || message == WM_UNDO || message == WM_GETOBJECT))
    box->Flush();
  switch (message) {
    case WM_KEYDOWN:
      if (window->TakeKey(control, wParam))
        return 0;
      break;
    case WM_CHAR:
      // The characters of the keys taken would beep in an edit box.
      if (wParam == VK_ESCAPE || (wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0) ||
          (wParam == VK_RETURN && control == window->Control(kNumberBox)))
        return 0;
      break;
    case WM_GETOBJECT: {
      // Turns the child id back into the ControlId given at creation.
      const auto id = static_cast<ControlId>(GetDlgCtrlID(control) - kFirstChildId);
      if (const ControlAccessibility* accessibility = AccessibilityOf(id)) {
        if (const LRESULT answer = AnswerAccessibleObject(control, *accessibility, wParam, lParam))
          return answer;
      }
      break;
    }
    // Puts back the original procedure and removes both properties. The message still goes on to
    // that procedure below.
    case WM_NCDESTROY:
      SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
      RemovePropW(control, kOwnerProperty);
      RemovePropW(control, kProcedureProperty);
      break;
    default:
      break;
  }
  // Every message, whether or not it was looked at above, continues to the control's own
  // procedure.
  return CallWindowProcW(procedure, control, message, wParam, lParam);
}

// Tab without Control moves the focus, backwards when Shift is held. Control+Tab is left to the
// control. Escape with no modifier closes the window. Return clicks the query button only in the
// number box.
bool Win32MainWindow::TakeKey(HWND control, WPARAM key) {
  const bool controlHeld = GetKeyState(VK_CONTROL) < 0;
  const bool shiftHeld = GetKeyState(VK_SHIFT) < 0;
  const bool modified = controlHeld || shiftHeld;
  if (key == VK_TAB && !controlHeld) {
    MoveFocus(control, shiftHeld);
    return true;
  }
  if (key == VK_ESCAPE && !modified) {
    // As the close button does; posted, so that no control goes while it
    // handles its own key.
    PostMessageW(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
    return true;
  }
  if (key == VK_RETURN && control == Control(kNumberBox)) {
    Click();
    return true;
  }
  return false;
}

// Steps through TabOrder with wrap-around. With 4 controls, going forward from index 3 gives
// (3+1)%4 = 0, and going back from 1 gives (1+3)%4 = 0. Adding count-1 instead of subtracting 1
// keeps the sum non-negative before the modulo.
void Win32MainWindow::MoveFocus(HWND from, bool backwards) {
  const std::span<const ControlId> order = TabOrder();
  const auto count = static_cast<std::ptrdiff_t>(order.size());
  std::ptrdiff_t at = -1;
  for (std::ptrdiff_t i = 0; i < count; ++i) {
    if (Control(order[static_cast<std::size_t>(i)]) == from)
      at = i;
  }
  // From outside the order, Tab starts at its first control, Shift+Tab at its last.
  const std::ptrdiff_t next =
      at < 0 ? (backwards ? count - 1 : 0) : (at + (backwards ? count - 1 : 1)) % count;
  if (const HWND target = Control(order[static_cast<std::size_t>(next)]))
    SetFocus(target);
}

HBRUSH Win32MainWindow::ColourControl(HWND control, HDC dc) {
  for (const ControlLayout& layout : WindowControlTable()) {
    if (control == nullptr || Control(layout.id) != control)
      continue;
    // A label gets a null brush and a transparent background, so the parent shows through. This is
    // why SetText must redraw the parent behind a label, or the old text would remain under the
    // new.
    if (layout.kind == ControlKind::TransparentLabel) {
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc,
                   layout.textRgb >= 0 ? FromRgb(layout.textRgb) : GetSysColor(COLOR_WINDOWTEXT));
      return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    }
    const GdiObject<HBRUSH>& background = backgrounds_[IndexOf(layout.id)];
    // Controls without a colour in the table keep the default colours.
    if (!background)
      return nullptr;
    SetTextColor(dc, layout.textRgb >= 0 ? FromRgb(layout.textRgb) : GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, FromRgb(layout.backRgb));
    return background.Get();
  }
  return nullptr;
}

void Win32MainWindow::DrawPicture(const DRAWITEMSTRUCT& item) {
  // The area is filled first, so it shows the button face when there is no picture. picture_ is
  // made at the control's client size, so the copy is 1:1.
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
  if (!picture_)
    return;
  const MemoryDc source(item.hDC, picture_.Get());
  BitBlt(item.hDC, item.rcItem.left, item.rcItem.top, item.rcItem.right - item.rcItem.left,
         item.rcItem.bottom - item.rcItem.top, source.Get(), 0, 0, SRCCOPY);
}

// Converts the control's screen rectangle to parent client coordinates (the two corners of the
// RECT). It then has the parent erase that area at once, and repaint the children over it.
void Win32MainWindow::RedrawBackgroundOf(HWND control) {
  RECT area;
  GetWindowRect(control, &area);
  MapWindowPoints(HWND_DESKTOP, window_, reinterpret_cast<POINT*>(&area), 2);
  RedrawWindow(window_, &area, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// Edit boxes answer through their Win32EditBox, which holds bytes the control may not show yet.
TextValue Win32MainWindow::GetText(ControlId id) {
  if (Win32EditBox* box = BoxOf(id))
    return box->GetText();
  // A picture box keeps no text.
  const HWND control = Control(id);
  if (control == nullptr || id == kLogoPicture)
    return TextValue();
  return WindowText(control);
}

void Win32MainWindow::SetText(ControlId id, const TextValue& text) {
  if (Win32EditBox* box = BoxOf(id)) {
    box->SetText(text);
    return;
  }
  const HWND control = Control(id);
  if (control == nullptr || id == kLogoPicture)
    return;
  SetWindowTextW(control, Chars(GbkToWide(text)));
  // The button paints its own background, so only labels need the parent redrawn.
  if (id != kQueryButton)
    RedrawBackgroundOf(control);
}

int Win32MainWindow::MessageBox(const TextValue& text, const TextValue& caption, int style) {
  // MB_TASKMODAL disables the thread's top-level windows while the box is shown, even when window_
  // is null.
  return MessageBoxW(window_, Chars(GbkToWide(text)), Chars(GbkToWide(caption)),
                     static_cast<UINT>(style) | MB_TASKMODAL);
}

// Keeps the PNG bytes so that DrawLogo can stretch again from the source after a size or dpi
// change.
void Win32MainWindow::SetPicture(ControlId id, const ByteSet& png) {
  if (Control(id) == nullptr || id != kLogoPicture)
    return;
  logo_ = png;
  DrawLogo();
}

void Win32MainWindow::DrawLogo() {
  // From the source each time: a picture stretched again from an earlier
  // size would show its pixels.
  const HWND control = Control(kLogoPicture);
  if (control == nullptr)
    return;
  RECT client;
  GetClientRect(control, &client);
  // For bytes that are no picture this is null, and DrawPicture then paints only the background.
  picture_ = StretchedPicture(logo_, client.right, client.bottom, GetSysColor(COLOR_BTNFACE));
  InvalidateRect(control, nullptr, TRUE);
}

// Each worker gets its own WorkerControls, made from the shared link and the query number current
// at the start. The detached thread keeps it alive through the shared pointer. If the thread
// cannot be started, std::thread throws std::system_error and the method returns false.
bool Win32MainWindow::StartThread(WorkerRoutine routine) {
  auto controls = std::make_shared<WorkerControls>(link_, link_->currentQuery);
  try {
    std::thread([controls, routine = std::move(routine)] {
      if (routine)
        routine(*controls);
    }).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

void Win32MainWindow::Click() {
  // The number is raised before the event runs, so any worker started from the handler carries the
  // new query number.
  ++link_->currentQuery;
  if (events_.queryClicked)
    events_.queryClicked(*this);
}

}  // namespace vantrel
