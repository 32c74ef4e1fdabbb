/*
 * Keeps each control's text in a map guarded by one mutex, seeded when constructed with the
 * control table's initial texts converted from UTF-8 to GBK. Reads, writes and appends each take
 * the lock. ReplaceTextEnd first compares edit counts, which are always 0 here, then cuts the text
 * at `from` and appends the new end.
 */
#include "app/MemoryWindow.h"

#include <algorithm>

#include "platform/codepage/CodePage.h"
#include "platform/gui/ControlTable.h"

namespace vantrel {

MemoryWindow::MemoryWindow() {
  for (const ControlLayout& control : WindowControlTable())
    texts_[control.id] = GbkFromUtf8(control.initialText);
}

TextValue MemoryWindow::GetText(ControlId id) {
  std::lock_guard lock(mutex_);
  // An id with no entry reads as empty and gets an entry.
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

std::optional<TextValue> MemoryWindow::ReplaceTextEnd(ControlId id, std::size_t from,
                                                      const TextValue& text,
                                                      std::uint64_t userEdits) {
  // Virtual: a window that stands in for a typing user counts the edits.
  if (UserEditCount(id) != userEdits)
    return std::nullopt;
  std::lock_guard lock(mutex_);
  TextValue& held = texts_[id];
  // A `from` past the end cuts nothing: a 10-byte text with `from` 12 keeps all 10 bytes and gains
  // `text` after them.
  held.resize(std::min(from, held.size()));
  held += text;
  return text;
}

std::uint64_t MemoryWindow::UserEditCount(ControlId) {
  return 0;
}

}  // namespace vantrel
