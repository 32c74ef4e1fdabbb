/*
 * Keeps a GBK copy of an EDIT control's text beside the control, so that reads need not touch it.
 * Changed marks the copy stale after a user edit, and Know reads and converts the control's text
 * again on the next GetText, SetText, AppendText or ReplaceTextEnd. Each write sets owning_ around
 * its control call, so that the EN_CHANGE the call raises is not counted. It then stores the bytes
 * the control holds after the round trip through UTF-16.
 */
#include "platform/gui/windows/EditBox.h"

#include <algorithm>
#include <string>

#include "platform/codepage/CodePage.h"

namespace vantrel {

namespace {

const wchar_t* Chars(const std::u16string& wide) {
  return reinterpret_cast<const wchar_t*>(wide.c_str());
}

int Length(HWND edit) {
  return GetWindowTextLengthW(edit);
}

}  // namespace

EditBox::EditBox(HWND edit) : edit_(edit) {
  SendMessageW(edit_, EM_SETLIMITTEXT, 0, 0);
}

void EditBox::Changed() {
  // A notification raised by our own SetWindowTextW or EM_REPLACESEL leaves both the copy and the
  // user-edit count as they are.
  if (owning_)
    return;
  known_ = false;
  ++userEdits_;
}

void EditBox::Know() {
  if (known_)
    return;
  // One more than the length, for the terminator that GetWindowTextW writes.
  std::u16string wide(static_cast<std::size_t>(Length(edit_)) + 1, u'\0');
  const int read =
      GetWindowTextW(edit_, reinterpret_cast<wchar_t*>(wide.data()), static_cast<int>(wide.size()));
  wide.resize(static_cast<std::size_t>(std::max(read, 0)));
  text_ = WideToGbk(wide);
  known_ = true;
}

TextValue EditBox::GetText() {
  Know();
  return text_;
}

void EditBox::ScrollCaret() {
  SendMessageW(edit_, EM_SCROLLCARET, 0, 0);
}

TextValue EditBox::ReplaceSelection(const TextValue& text) {
  const std::u16string wide = GbkToWide(text);
  owning_ = true;
  SendMessageW(edit_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(Chars(wide)));
  owning_ = false;
  return WideToGbk(wide);
}

void EditBox::SetText(const TextValue& text) {
  Know();
  if (text_ == text)
    return;
  const std::u16string wide = GbkToWide(text);
  owning_ = true;
  SetWindowTextW(edit_, Chars(wide));
  owning_ = false;
  text_ = WideToGbk(wide);
  SendMessageW(edit_, EM_SETSEL, 0, 0);
  ScrollCaret();
}

void EditBox::AppendText(const TextValue& text) {
  Know();
  const int end = Length(edit_);
  SendMessageW(edit_, EM_SETSEL, end, end);
  text_ += ReplaceSelection(text);
  ScrollCaret();
}

void EditBox::SetSelectionStart(int offset) {
  offset = std::clamp(offset, 0, Length(edit_));
  SendMessageW(edit_, EM_SETSEL, offset, offset);
  ScrollCaret();
}

TextValue EditBox::ReplaceTextEnd(std::size_t from, const TextValue& text) {
  Know();
  from = std::min(from, text_.size());
  // Back to a byte below 0x40, which no double-byte character holds: the
  // bytes before it convert alone to the characters the control starts with.
  std::size_t start = from;
  while (start > 0 && static_cast<unsigned char>(text_[start - 1]) >= 0x40) --start;
  const TextValue after = text_.substr(start, from - start) + text;
  // Counted from the end: only the end's characters are converted.
  const int end = Length(edit_);
  // Example: text_ is "x:ab" plus one two-byte character, and from is at its end. The scan stops
  // after ':' (below 0x40), so start is 2, and "ab" plus the character converts to 3 units. With 5
  // characters in the control, the selection starts at 2.
  const int startChar = end - static_cast<int>(GbkToWide(text_.substr(start)).size());
  SendMessageW(edit_, EM_SETSEL, startChar, end);
  text_.resize(start);
  text_ += ReplaceSelection(after);
  ScrollCaret();
  return text_.substr(from);
}

}  // namespace vantrel
