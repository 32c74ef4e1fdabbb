// An EDIT control as the program sees it: it gives back exactly the bytes
// put into it. The bytes are kept beside the control until the user changes
// its text (EN_CHANGE outside our own operations), and only then read back
// from the control, so that a read costs nothing. GUI thread only.
//
// Appends and end rewrites, and a selection set after them, reach the
// control once a frame, all at once:
// under Wine each replacement in an edit control costs time in proportion
// to all of its text, so a line a message made a long log quadratic. What
// the box holds is known at once; the control shows it within a frame, and
// before any input, clipboard or text request reaches the control.
#pragma once

#include "platform/WindowsHeaders.h"

#include <cstddef>
#include <cstdint>

#include "text/TextTypes.h"

namespace vantrel {

class Win32EditBox {
 public:
  // Lifts the control's length limit.
  explicit Win32EditBox(HWND edit);

  TextValue GetText();
  // A new text shows its beginning, caret at 0.
  void SetText(const TextValue& text);
  // Caret to the end, scrolled into view, text inserted there.
  void AppendText(const TextValue& text);
  // Empty selection at the character offset (a line break counts two),
  // scrolled into view.
  void SetSelectionStart(int offset);
  // The text from byte `from` on becomes `text`, rewriting only the end of
  // the control's text; caret to the end, scrolled into view. Gives the bytes
  // the control then holds from `from` on.
  TextValue ReplaceTextEnd(std::size_t from, const TextValue& text);
  std::uint64_t UserEditCount() const { return userEdits_; }

  // The control's EN_CHANGE.
  void Changed();
  // Writes what the control does not show yet.
  void Flush();
  // The box of an edit control, or null.
  static Win32EditBox* Of(HWND edit);

 private:
  void Know();
  void ScrollCaret();
  // The control is to show text_ from `start` (a character boundary) on.
  void MarkDirty(std::size_t start);

  HWND edit_;
  bool known_ = true;  // created empty
  TextValue text_;
  bool owning_ = false;
  std::uint64_t userEdits_ = 0;
  // While a write is held back: from which byte of text_, and from which
  // character of what the control shows, the control is to be rewritten.
  static constexpr std::size_t kClean = static_cast<std::size_t>(-1);
  std::size_t dirtyByte_ = kClean;
  int dirtyChar_ = 0;
  // A selection asked for after the held-back write, or -1.
  int heldSelection_ = -1;
};

}  // namespace vantrel
