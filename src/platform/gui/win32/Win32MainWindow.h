// The program's window in Win32: the controls of ControlTable, their
// operations for the GUI thread, the message box, the picture and the worker
// threads. RunWindow shows it and runs its loop; tests create it directly on
// their own thread and pump its messages.
//
// The window is created hidden at its centred place, and the created event
// runs at the end of construction. It follows the display scale of the
// monitor it is on: the control table's places, sizes and fonts are those at
// 96 dpi, scaled to the window's dpi when it is made and whenever it changes. Esc in the window
// closes it like its close button; Enter in the tracking-number field clicks. Each click makes a
// new query current before the click handler runs, so a worker of an earlier query loses the window
// at once.
#pragma once

#include "platform/WindowsHeaders.h"

#include <array>
#include <memory>

#include "platform/gui/BoxedWindow.h"
#include "platform/gui/ControlTable.h"
#include "platform/gui/RunWindow.h"
#include "platform/gui/WindowHost.h"
#include "platform/gui/WorkerControls.h"
#include "platform/gui/win32/GdiObject.h"
#include "platform/gui/win32/Win32EditBox.h"

namespace vantrel {

// The window's class name, and the outer size it is centred by.
inline constexpr const wchar_t* kWindowClassName = L"VantrelWindow";
inline constexpr int kOuterWidth = 756;
inline constexpr int kOuterHeight = 447;

// The child window id of a control (GetDlgItem).
int ChildWindowId(ControlId id);

class Win32MainWindow final : public BoxedWindow<Win32EditBox> {
 public:
  explicit Win32MainWindow(WindowEvents events);
  // Destroys the window if it still exists.
  ~Win32MainWindow() override;
  Win32MainWindow(const Win32MainWindow&) = delete;
  Win32MainWindow& operator=(const Win32MainWindow&) = delete;

  // GUI thread only.
  TextValue GetText(ControlId id) override;
  void SetText(ControlId id, const TextValue& text) override;
  int MessageBox(const TextValue& text, const TextValue& caption, int style) override;
  void SetPicture(ControlId id, const ByteSet& png) override;
  bool StartThread(WorkerRoutine routine) override;
  void Click() override;

  void Show();
  // The thread's message loop ends (WM_QUIT) when the window is destroyed.
  void QuitWhenDestroyed() { quitWhenDestroyed_ = true; }
  // Null once the window is destroyed.
  HWND Handle() const { return window_; }
  HWND Control(ControlId id) const;
  // The dpi the window is laid out for.
  UINT Dpi() const { return dpi_; }

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                          LPARAM lParam) noexcept;
  // Puts ControlProcedure in front of the control's own procedure.
  void Subclass(HWND control);
  static LRESULT CALLBACK ControlProcedure(HWND control, UINT message, WPARAM wParam,
                                           LPARAM lParam) noexcept;
  LRESULT Receive(UINT message, WPARAM wParam, LPARAM lParam);
  // A key the window takes for itself before the control (Esc, Enter).
  bool TakeKey(HWND control, WPARAM key);
  void CreateControls();
  // Outer size and centred place for dpi_, by the outer size's figures.
  void PlaceCentred();
  // Each control's place, font and picture for dpi_.
  void LayOutControls();
  void SetControlFont(const ControlLayout& layout);
  void DrawLogo();
  void MoveFocus(HWND from, bool backwards);
  Win32EditBox* BoxOf(ControlId id) const override;
  HBRUSH ColourControl(HWND control, HDC dc);
  void DrawPicture(const DRAWITEMSTRUCT& item);
  // A transparent label's old text goes with the background drawn under it.
  void RedrawBackgroundOf(HWND control);

  WindowEvents events_;
  HWND window_ = nullptr;
  std::array<HWND, 9> controls_{};
  std::array<std::unique_ptr<Win32EditBox>, 9> boxes_;
  std::array<GdiObject<HBRUSH>, 9> backgrounds_;
  std::array<GdiObject<HFONT>, 9> fonts_;  // null: the stock font
  UINT dpi_;
  ByteSet logo_;
  GdiObject<HBITMAP> picture_;
  HWND focus_ = nullptr;  // the control that had the focus when the window lost it
  bool quitWhenDestroyed_ = false;
  std::shared_ptr<QueryLink> link_;
};

}  // namespace vantrel
