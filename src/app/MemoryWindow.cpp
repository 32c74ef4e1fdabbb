#include "app/MemoryWindow.h"

#include "platform/codepage/CodePage.h"
#include "platform/gui/ControlTable.h"

namespace vantrel {

MemoryWindow::MemoryWindow() {
  for (const ControlLayout& control : WindowControlTable())
    texts_[control.id] = GbkFromUtf8(control.initialText);
}

TextValue MemoryWindow::GetText(ControlId id) {
  std::lock_guard lock(mutex_);
  return texts_[id];
}

void MemoryWindow::SetText(ControlId id, const TextValue& text) {
  std::lock_guard lock(mutex_);
  texts_[id] = text;
}

void MemoryWindow::AppendText(ControlId id, const TextValue& text) {
  std::lock_guard lock(mutex_);
  texts_[id] += text;
}

void MemoryWindow::SetSelectionStart(ControlId, int) {}

std::uint64_t MemoryWindow::UserEditCount(ControlId) {
  return 0;
}

}  // namespace vantrel
