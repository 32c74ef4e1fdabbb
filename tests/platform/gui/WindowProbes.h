// What the window tests of both systems read through each system's probes
// (qt/WindowTest.h on Linux, windows/WindowTest.h on Windows), which also drive the
// window as a user does: ClickQueryButton, PressEnterInNumberBox,
// ClickThroughMessageBox, FocusOn and PressTab.
#pragma once

#include <optional>
#include <string>

#include "platform/gui/ControlTable.h"

namespace vantrel {

// The message box a click showed, read while it was up; then its OK pressed.
struct SeenMessageBox {
  bool seen = false;
  std::u16string text, caption;
  bool informationIcon = false;
  bool okOnly = false;         // one button, OK
  bool ownedByWindow = false;  // the window is its owner
  bool modal = false;          // the window takes no input while it is up
};

// What assistive technology reads of one control.
struct AccessibleRead {
  bool found = false;
  std::u16string name, value, description;
  std::optional<AccessibleRole> role;  // none: a role the window never gives
  bool isTheControl = false;           // the object leads back to the control
};

}  // namespace vantrel
