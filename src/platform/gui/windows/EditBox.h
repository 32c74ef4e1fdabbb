// An EDIT control as the program sees it: it gives back exactly the bytes
// put into it. The bytes are kept beside the control until the user changes
// its text (EN_CHANGE outside our own operations), and only then read back
// from the control, so that a read costs nothing. GUI thread only.
#pragma once

#include "platform/codepage/WindowsHeaders.h"

#include <cstddef>
#include <cstdint>

#include "text/TextTypes.h"

namespace vantrel {

class EditBox {
 public:
  // Lifts the control's length limit.
  explicit EditBox(HWND edit);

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

 private:
  void Know();
  // Replaces the selection with `text`; gives the bytes the control now holds
  // for it (a text GBK cannot hold reads back as the control converted it).
  TextValue ReplaceSelection(const TextValue& text);
  void ScrollCaret();

  HWND edit_;
  bool known_ = true;  // created empty
  TextValue text_;
  bool owning_ = false;
  std::uint64_t userEdits_ = 0;
};

}  // namespace vantrel
