/*
 * Keeps the window's control layout, accessibility entries and tab order as constant tables and
 * answers lookups over them. AccessibleName derives a control's name from its own name or from the
 * initial text of the label that captions it.
 */
#include "platform/gui/ControlTable.h"

namespace vantrel {

namespace {

using enum ControlKind;

// Order matters here: controls are created in this order, so a later entry lies above an earlier
// one.
const ControlLayout kControls[] = {
    {ControlId::透明标签1, "透明标签1", TransparentLabel, 585, 96, 258, 24,
     "客服: help@vantrel.example", 12},
    {ControlId::图片框4, "图片框4", PictureBox, 19, 26, 80, 80, "", 0},
    {ControlId::透明标签12, "透明标签12", TransparentLabel, 112, 28, 73, 32, "快递单号:", 16},
    {ControlId::透明标签13, "透明标签13", TransparentLabel, 110, 67, 74, 32, "快递公司:", 16},
    {ControlId::透明标签14, "透明标签14", TransparentLabel, 209, 71, 343, 23, "等待查询...", 16},
    {ControlId::编辑框3, "编辑框3", EditBox, 199, 31, 344, 26, "", 12, 0x000000, 0xFFFFFF},
    {ControlId::按钮_查询1, "按钮_查询1", PushButton, 576, 31, 64, 26, "查询", 0},
    {ControlId::编辑框_日志1, "编辑框_日志1", MultiLineEditBox, 0, 120, 752, 300, "", 12, 0xFFFFFF,
     0x808080},
    {ControlId::编辑框4, "编辑框4", EditBox, 656, 176, 32, 8, "", 0},
};

// The log has no caption on the window: it has a name of its own.
const ControlAccessibility kAccessible[] = {
    {ControlId::编辑框3, AccessibleRole::EditableText, ControlId::透明标签12, nullptr},
    {ControlId::按钮_查询1, AccessibleRole::PushButton, ControlId::按钮_查询1, nullptr},
    {ControlId::编辑框_日志1, AccessibleRole::EditableText, ControlId::编辑框_日志1, "日志"},
    {ControlId::透明标签14, AccessibleRole::StaticText, ControlId::透明标签13, nullptr},
};

// Only these three controls take focus by Tab; the labels, the picture box and 编辑框4 are left out.
const ControlId kTabOrder[] = {ControlId::编辑框3, ControlId::按钮_查询1, ControlId::编辑框_日志1};

}  // namespace

std::span<const ControlLayout> WindowControlTable() {
  return kControls;
}

std::span<const ControlAccessibility> AccessibleControlTable() {
  return kAccessible;
}

// A linear search over the small table; the first entry with a matching id wins.
const ControlAccessibility* AccessibilityOf(ControlId id) {
  for (const ControlAccessibility& control : kAccessible) {
    if (control.id == id)
      return &control;
  }
  return nullptr;
}

// For 编辑框_日志1 the own name is returned at once; the search button, named by itself, gets an empty
// name.
std::string AccessibleName(const ControlAccessibility& control) {
  if (control.ownName != nullptr)
    return control.ownName;
  if (control.namedBy == control.id)
    return {};
  std::string name;
  // There is no break, so the last layout with that id wins; no match leaves the name empty.
  for (const ControlLayout& layout : kControls) {
    if (layout.id == control.namedBy)
      name = layout.initialText;
  }
  // Only an ASCII colon byte is dropped, so a label reading "Name:" gives "Name".
  if (name.ends_with(':'))
    name.pop_back();
  return name;
}

std::span<const ControlId> TabOrder() {
  return kTabOrder;
}

}  // namespace vantrel
