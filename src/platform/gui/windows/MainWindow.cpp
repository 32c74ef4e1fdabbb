/*
 * Builds the main window and its child controls from WindowControlTable, and carries out the
 * GUI-thread operations the program calls. WindowProcedure ties the object to its handle at
 * WM_NCCREATE and passes later messages to Receive. Receive sends clicks and Enter to Click, edit
 * notifications to each EditBox, colour and owner-draw requests to the table's colours and the
 * stored picture, and posted GUI calls to RunGuiCall. Click raises the shared QueryLink's query
 * number before its handler runs, and StartThread gives each worker the number current at its
 * start. At destruction the link, the handle and the control slots are cleared.
 */
#include "platform/gui/windows/MainWindow.h"

// After windows.h, which they need.

#include <algorithm>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/codepage/CodePage.h"
#include "platform/gui/ControlTable.h"
#include "platform/gui/windows/GuiCalls.h"
#include "platform/gui/windows/PngPicture.h"

namespace vantrel {

namespace {

// A control's window and its own procedure, kept by the control while ours
// comes first: the plain way of subclassing, which needs no common-controls
// library of a given version (nor a manifest asking for one).
const wchar_t kOwnerProperty[] = L"VantrelOwner";
const wchar_t kProcedureProperty[] = L"VantrelProcedure";

// No sizing border and no maximize box, so the window keeps the outer size computed for the
// table's client area.
constexpr DWORD kWindowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// ControlId n gets child id 1000 + n; for example, slot 3 gets 1003.
constexpr int kFirstChildId = 1000;

// A ControlId's value is its slot in controls_, boxes_ and backgrounds_.
std::size_t IndexOf(ControlId id) {
  return static_cast<std::size_t>(id);
}

const wchar_t* Chars(const std::u16string& wide) {
  return reinterpret_cast<const wchar_t*>(wide.c_str());
}

// The program's literals are UTF-8; the platform's texts come from GBK.
std::u16string WideLiteral(const char* utf8) {
  // Two steps: UTF-8 to GBK bytes, then GBK to UTF-16 for the wide API calls.
  return GbkToWide(GbkFromUtf8(utf8));
}

COLORREF FromRgb(int rgb) {
  // rgb packs 0xRRGGBB, so 0x336699 gives RGB(0x33, 0x66, 0x99). COLORREF keeps red in its low
  // byte, so the value cannot be passed through unchanged.
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

TextValue WindowText(HWND control) {
  // One more than the length, for the terminator that GetWindowTextW writes.
  std::u16string wide(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, u'\0');
  const int read = GetWindowTextW(control, reinterpret_cast<wchar_t*>(wide.data()),
                                  static_cast<int>(wide.size()));
  wide.resize(static_cast<std::size_t>(std::max(read, 0)));
  return WideToGbk(wide);
}

// A negative height asks CreateFontW for a character height of that many pixels, without internal
// leading. The caller owns the returned font.
HFONT MakeFont(int pixels) {
  // GB2312_CHARSET: where the face is missing, the platform picks one that
  // draws Chinese.
  return CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, Chars(WideLiteral(kWindowFontFamily)));
}

}  // namespace

int ChildWindowId(ControlId id) {
  return kFirstChildId + static_cast<int>(id);
}

MainWindow::MainWindow(WindowEvents events)
    : events_(std::move(events)), link_(std::make_shared<QueryLink>()) {
  // Workers reach the window only through this shared link. WM_DESTROY and the destructor set it
  // back to null, while the workers' shared pointers keep the link itself alive.
  link_->window = this;
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  // The static initializer registers the class once per process; any later MainWindow reuses it.
  static const ATOM windowClass = [instance] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // A system colour is given as a brush by its index plus one.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClassName;
    return RegisterClassExW(&windowClass);
  }();
  (void)windowClass;

  // The client area is the table's; the window is centred by its nominal
  // outer size, whatever the frame this system draws.
  RECT frame{0, 0, kClientWidth, kClientHeight};
  // Grows the client rectangle to the outer size that this style needs, with no menu.
  AdjustWindowRectEx(&frame, kWindowStyle, FALSE, 0);
  // Example: on a screen 1920 pixels wide, left is (1920 - 756) / 2 = 582.
  const int left = (GetSystemMetrics(SM_CXSCREEN) - kOuterWidth) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - kOuterHeight) / 2;
  // this goes in as lpCreateParams, and WindowProcedure stores it at WM_NCCREATE, so window_ is
  // set during this call. It stays null if the window cannot be created.
  CreateWindowExW(0, kWindowClassName, Chars(WideLiteral(kWindowCaption)), kWindowStyle, left, top,
                  frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance,
                  this);
  if (window_ != nullptr) {
    CreateControls();
    // Posted GUI calls are aimed at this window from here on; WM_DESTROY withdraws it.
    SetGuiCallWindow(window_);
  }
  // Runs whether or not the window was created; RunWindow checks Handle afterwards.
  if (events_.created)
    events_.created(*this);
}

MainWindow::~MainWindow() {
  // DestroyWindow sends WM_DESTROY and WM_NCDESTROY, which clear the link and the handles.
  if (window_ != nullptr)
    DestroyWindow(window_);
  link_->window = nullptr;
}

void MainWindow::CreateControls() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  for (const ControlLayout& layout : WindowControlTable()) {
    const std::size_t index = IndexOf(layout.id);
    const wchar_t* className = L"STATIC";
    DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    DWORD exStyle = 0;
    switch (layout.kind) {
      case ControlKind::TransparentLabel:
        style |= SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE;
        break;
      case ControlKind::PictureBox:
        style |= SS_OWNERDRAW | WS_BORDER;
        break;
      case ControlKind::EditBox:
        className = L"EDIT";
        style |= ES_AUTOHSCROLL | WS_TABSTOP;
        if (layout.id == ControlId::编辑框3)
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
    const HWND control = CreateWindowExW(
        exStyle, className, Chars(WideLiteral(layout.initialText)), style, layout.left, layout.top,
        layout.width, layout.height, window_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(ChildWindowId(layout.id))), instance, nullptr);
    // Stored even when null, so Control, GetText and SetText treat a control that failed as
    // absent.
    controls_[index] = control;
    if (control == nullptr)
      continue;

    HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
    if (layout.fontPixels > 0) {
      // fonts_ owns each created font for the window's lifetime; the stock font needs no owner.
      fonts_.emplace_back(MakeFont(layout.fontPixels));
      font = fonts_.back().Get();
    }
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // A negative backRgb means the control has no colour of its own, and ColourControl then
    // returns no brush for it.
    if (layout.backRgb >= 0)
      backgrounds_[index] = GdiObject<HBRUSH>(CreateSolidBrush(FromRgb(layout.backRgb)));
    if (layout.kind == ControlKind::EditBox || layout.kind == ControlKind::MultiLineEditBox)
      boxes_[index] = std::make_unique<EditBox>(control);
    // Only edit boxes and the button get ControlProcedure, which routes their keys to TakeKey.
    if (layout.kind != ControlKind::TransparentLabel && layout.kind != ControlKind::PictureBox)
      Subclass(control);
    // A new child window goes below its siblings; a later control of the
    // table lies above the earlier ones.
    SetWindowPos(control, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void MainWindow::Show() {
  ShowWindow(window_, SW_SHOWNORMAL);
  UpdateWindow(window_);
}

HWND MainWindow::Control(ControlId id) const {
  return controls_[IndexOf(id)];
}

EditBox* MainWindow::BoxOf(ControlId id) const {
  return boxes_[IndexOf(id)].get();
}

LRESULT CALLBACK MainWindow::WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self =
        static_cast<MainWindow*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages sent before WM_NCCREATE find no object and get the default handling.
  if (self == nullptr)
    return DefWindowProcW(window, message, wParam, lParam);
  // The last message the window receives: the object lets go of every handle, so later calls find
  // no window and no controls.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
    self->controls_.fill(nullptr);
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return self->Receive(message, wParam, lParam);
}

LRESULT MainWindow::Receive(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kGuiCallMessage:
      // GUI calls posted as kGuiCallMessage run here, on the window's thread.
      return RunGuiCall(lParam);
    case WM_COMMAND: {
      const auto control = reinterpret_cast<HWND>(lParam);
      if (control != nullptr && control == Control(ControlId::按钮_查询1) &&
          HIWORD(wParam) == BN_CLICKED) {
        Click();
        return 0;
      }
      if (HIWORD(wParam) == EN_CHANGE) {
        // The notifying control is looked up among the slots; only edit boxes have a box to tell.
        for (std::size_t i = 0; i < controls_.size(); ++i) {
          if (controls_[i] == control && boxes_[i])
            boxes_[i]->Changed();
        }
      }
      return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
      // Returning the brush makes the control paint with it; with no brush, default colouring
      // applies.
      if (HBRUSH brush =
              ColourControl(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam)))
        return reinterpret_cast<LRESULT>(brush);
      break;
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      // The picture box is SS_OWNERDRAW, so its whole face is painted here.
      if (item.hwndItem == Control(ControlId::图片框4)) {
        DrawPicture(item);
        return TRUE;
      }
      break;
    }
    case WM_KEYDOWN:
      if (TakeKey(window_, wParam))
        return 0;
      break;
    case WM_ACTIVATE:
      // Remembers which control had the focus, so that WM_SETFOCUS can give it back when the
      // window is activated again.
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus != nullptr && IsChild(window_, focus))
          focus_ = focus;
      }
      break;
    case WM_SETFOCUS: {
      // The window passes the focus on to its control, the number field first.
      const HWND focus = focus_ != nullptr ? focus_ : Control(ControlId::编辑框3);
      if (focus != nullptr && IsWindow(focus))
        SetFocus(focus);
      return 0;
    }
    case WM_DESTROY:
      // Cleared here already, so that no worker reaches the window while its controls are being
      // destroyed.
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

void MainWindow::Subclass(HWND control) {
  // The control's original procedure is kept in a property, for ControlProcedure to call and to
  // put back.
  SetPropW(control, kOwnerProperty, this);
  SetPropW(control, kProcedureProperty,
           reinterpret_cast<HANDLE>(SetWindowLongPtrW(
               control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ControlProcedure))));
}

LRESULT CALLBACK MainWindow::ControlProcedure(HWND control, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
  auto* window = static_cast<MainWindow*>(GetPropW(control, kOwnerProperty));
  const auto procedure = reinterpret_cast<WNDPROC>(GetPropW(control, kProcedureProperty));
  switch (message) {
    case WM_KEYDOWN:
      if (window->TakeKey(control, wParam))
        return 0;
      break;
    case WM_CHAR:
      // The characters of the keys taken would beep in an edit box.
      if (wParam == VK_ESCAPE ||
          (wParam == VK_RETURN && control == window->Control(ControlId::编辑框3)))
        return 0;
      break;
    case WM_NCDESTROY:
      // Restores the original procedure before the control goes, then lets it finish its own
      // WM_NCDESTROY.
      SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
      RemovePropW(control, kOwnerProperty);
      RemovePropW(control, kProcedureProperty);
      break;
    default:
      break;
  }
  return CallWindowProcW(procedure, control, message, wParam, lParam);
}

bool MainWindow::TakeKey(HWND control, WPARAM key) {
  // A negative GetKeyState means the key is down; Ctrl+Esc and Shift+Esc are left to the control.
  const bool modified = GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_SHIFT) < 0;
  if (key == VK_ESCAPE && !modified) {
    // As the close button does; posted, so that no control goes while it
    // handles its own key.
    PostMessageW(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
    return true;
  }
  if (key == VK_RETURN && control == Control(ControlId::编辑框3)) {
    Click();
    return true;
  }
  return false;
}

HBRUSH MainWindow::ColourControl(HWND control, HDC dc) {
  for (const ControlLayout& layout : WindowControlTable()) {
    if (control == nullptr || Control(layout.id) != control)
      continue;
    if (layout.kind == ControlKind::TransparentLabel) {
      // A transparent mode and the null brush let the parent's background show through, which is
      // why a changed label needs RedrawBackgroundOf.
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc,
                   layout.textRgb >= 0 ? FromRgb(layout.textRgb) : GetSysColor(COLOR_WINDOWTEXT));
      return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    }
    const GdiObject<HBRUSH>& background = backgrounds_[IndexOf(layout.id)];
    // A control with no colour of its own keeps the default colours.
    if (!background)
      return nullptr;
    SetTextColor(dc, layout.textRgb >= 0 ? FromRgb(layout.textRgb) : GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, FromRgb(layout.backRgb));
    return background.Get();
  }
  return nullptr;
}

void MainWindow::DrawPicture(const DRAWITEMSTRUCT& item) {
  // The face colour is filled first, so the box shows blank while it has no picture.
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
  if (!picture_)
    return;
  const MemoryDc source(item.hDC, picture_.Get());
  BitBlt(item.hDC, item.rcItem.left, item.rcItem.top, item.rcItem.right - item.rcItem.left,
         item.rcItem.bottom - item.rcItem.top, source.Get(), 0, 0, SRCCOPY);
}

void MainWindow::RedrawBackgroundOf(HWND control) {
  RECT area;
  GetWindowRect(control, &area);
  // Two points convert the rectangle from screen to client coordinates.
  MapWindowPoints(HWND_DESKTOP, window_, reinterpret_cast<POINT*>(&area), 2);
  RedrawWindow(window_, &area, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

TextValue MainWindow::GetText(ControlId id) {
  if (EditBox* box = BoxOf(id))
    return box->GetText();
  // A picture box keeps no text.
  const HWND control = Control(id);
  if (control == nullptr || id == ControlId::图片框4)
    return TextValue();
  return WindowText(control);
}

void MainWindow::SetText(ControlId id, const TextValue& text) {
  if (EditBox* box = BoxOf(id)) {
    box->SetText(text);
    return;
  }
  const HWND control = Control(id);
  if (control == nullptr || id == ControlId::图片框4)
    return;
  SetWindowTextW(control, Chars(GbkToWide(text)));
  // The button paints its own face, so only a label needs its background redrawn under the old
  // text.
  if (id != ControlId::按钮_查询1)
    RedrawBackgroundOf(control);
}

int MainWindow::MessageBox(const TextValue& text, const TextValue& caption, int style) {
  return MessageBoxW(window_, Chars(GbkToWide(text)), Chars(GbkToWide(caption)),
                     static_cast<UINT>(style) | MB_TASKMODAL);
}

void MainWindow::SetPicture(ControlId id, const ByteSet& png) {
  const HWND control = Control(id);
  if (control == nullptr || id != ControlId::图片框4)
    return;
  RECT client;
  GetClientRect(control, &client);
  // Scaled to the box's client size and laid over the face colour. If the bytes are no picture,
  // the stored picture becomes null and DrawPicture then fills the face colour only.
  picture_ = StretchedPicture(png, client.right, client.bottom, GetSysColor(COLOR_BTNFACE));
  InvalidateRect(control, nullptr, TRUE);
}

bool MainWindow::StartThread(WorkerRoutine routine) {
  // The worker's controls keep the link and the query number current now; a later click makes that
  // number stale.
  auto controls = std::make_shared<WorkerControls>(link_, link_->currentQuery);
  try {
    // The lambda holds a copy of the shared pointer, so the WorkerControls live as long as the
    // detached thread.
    std::thread([controls, routine = std::move(routine)] {
      if (routine)
        routine(*controls);
    }).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

void MainWindow::Click() {
  // Raised first, so the handler and any worker it starts see the new query.
  ++link_->currentQuery;
  if (events_.queryClicked)
    events_.queryClicked(*this);
}

}  // namespace vantrel
