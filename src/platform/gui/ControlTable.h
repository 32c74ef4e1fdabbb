// The window's layout as data: the caption, the client size and every
// control with its kind, place, initial text, font and colours, in creation
// order (a later control lies above an earlier one).
#pragma once

#include <span>
#include <string>

#include "platform/gui/WindowControls.h"

namespace vantrel {

enum class ControlKind { TransparentLabel, PictureBox, EditBox, MultiLineEditBox, PushButton };

// "微软雅黑" (UTF-8); mapped to an installed CJK font when it is missing.
inline constexpr const char* kWindowFontFamily = "\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91";
inline constexpr const char* kWindowCaption = "Vantrel";
inline constexpr int kClientWidth = 752;
inline constexpr int kClientHeight = 420;

struct ControlLayout {
  ControlId id;
  const char* name;  // the form name, UTF-8
  ControlKind kind;
  int left, top, width, height;
  const char* initialText;  // UTF-8
  int fontPixels;           // 0: the default font
  int textRgb = -1;         // -1: the platform's colour
  int backRgb = -1;
};

std::span<const ControlLayout> WindowControlTable();

// What assistive technology is told of a control. The name is that of the
// label that captions it, the control's own text, or a name of its own where
// nothing on the window captions it. A static text named by a label describes
// itself by its text.
enum class AccessibleRole { EditableText, PushButton, StaticText };

struct ControlAccessibility {
  ControlId id;
  AccessibleRole role;
  ControlId namedBy;    // a label, or the control itself (its own text)
  const char* ownName;  // UTF-8, used when set
};

std::span<const ControlAccessibility> AccessibleControlTable();
// Null for a control that is not in that table.
const ControlAccessibility* AccessibilityOf(ControlId id);
// The accessible name (UTF-8): the own name, or the label's initial text
// without its closing colon; empty for a control named by its own text.
std::string AccessibleName(const ControlAccessibility& control);

// The controls Tab moves between, in its order (Shift+Tab: backwards); the
// last is followed by the first.
std::span<const ControlId> TabOrder();

}  // namespace vantrel
