#include "platform/gui/win32/Win32EditBox.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/codepage/CodePage.h"

namespace vantrel {

namespace {

const wchar_t* Chars(const std::u16string& wide) {
  return reinterpret_cast<const wchar_t*>(wide.c_str());
}

int Length(HWND edit) {
  return GetWindowTextLengthW(edit);
}

int Chars(const TextValue& gbk) {
  return static_cast<int>(GbkToWide(gbk).size());
}

// What the control holds of a text once it took it (GBK that has no
// character reads back as the control converted it).
TextValue AsHeld(const TextValue& text) {
  return WideToGbk(GbkToWide(text));
}

const wchar_t kBoxProperty[] = L"vantrel.editbox";
constexpr UINT_PTR kFlushTimer = 0x7654;
// About one frame.
constexpr UINT kFlushMs = 16;

void CALLBACK FlushOnTimer(HWND edit, UINT, UINT_PTR id, DWORD) noexcept {
  KillTimer(edit, id);
  if (Win32EditBox* box = Win32EditBox::Of(edit))
    box->Flush();
}

}  // namespace

Win32EditBox::Win32EditBox(HWND edit) : edit_(edit) {
  SendMessageW(edit_, EM_SETLIMITTEXT, 0, 0);
  SetPropW(edit_, kBoxProperty, this);
}

Win32EditBox* Win32EditBox::Of(HWND edit) {
  return static_cast<Win32EditBox*>(GetPropW(edit, kBoxProperty));
}

void Win32EditBox::MarkDirty(std::size_t start) {
  // The write puts the caret at the end, after any selection asked before.
  heldSelection_ = -1;
  if (dirtyByte_ == kClean) {
    dirtyChar_ = Length(edit_) - Chars(text_.substr(start));
    dirtyByte_ = start;
    SetTimer(edit_, kFlushTimer, kFlushMs, FlushOnTimer);
  } else if (start < dirtyByte_) {
    dirtyChar_ -= Chars(text_.substr(start, dirtyByte_ - start));
    dirtyByte_ = start;
  }
}

void Win32EditBox::Flush() {
  if (dirtyByte_ == kClean)
    return;
  const std::size_t from = dirtyByte_;
  const int fromChar = dirtyChar_;
  // Clean before the messages below, which come back through Of().
  dirtyByte_ = kClean;
  KillTimer(edit_, kFlushTimer);
  const std::u16string wide = GbkToWide(text_.substr(from));
  owning_ = true;
  SendMessageW(edit_, EM_SETSEL, fromChar, -1);
  SendMessageW(edit_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(Chars(wide)));
  owning_ = false;
  ScrollCaret();
  if (heldSelection_ >= 0)
    SetSelectionStart(std::exchange(heldSelection_, -1));
}

void Win32EditBox::Changed() {
  if (owning_)
    return;
  known_ = false;
  ++userEdits_;
}

void Win32EditBox::Know() {
  if (known_)
    return;
  Flush();
  std::u16string wide(static_cast<std::size_t>(Length(edit_)) + 1, u'\0');
  const int read =
      GetWindowTextW(edit_, reinterpret_cast<wchar_t*>(wide.data()), static_cast<int>(wide.size()));
  wide.resize(static_cast<std::size_t>(std::max(read, 0)));
  text_ = WideToGbk(wide);
  known_ = true;
}

TextValue Win32EditBox::GetText() {
  Know();
  return text_;
}

void Win32EditBox::ScrollCaret() {
  SendMessageW(edit_, EM_SCROLLCARET, 0, 0);
}

void Win32EditBox::SetText(const TextValue& text) {
  Know();
  if (text_ == text)
    return;
  // Nothing held back outlives a new text.
  dirtyByte_ = kClean;
  heldSelection_ = -1;
  KillTimer(edit_, kFlushTimer);
  const std::u16string wide = GbkToWide(text);
  owning_ = true;
  SetWindowTextW(edit_, Chars(wide));
  owning_ = false;
  text_ = WideToGbk(wide);
  SendMessageW(edit_, EM_SETSEL, 0, 0);
  ScrollCaret();
}

void Win32EditBox::AppendText(const TextValue& text) {
  Know();
  MarkDirty(text_.size());
  text_ += AsHeld(text);
}

void Win32EditBox::SetSelectionStart(int offset) {
  if (dirtyByte_ != kClean) {
    heldSelection_ = std::max(offset, 0);
    return;
  }
  offset = std::clamp(offset, 0, Length(edit_));
  SendMessageW(edit_, EM_SETSEL, offset, offset);
  ScrollCaret();
}

TextValue Win32EditBox::ReplaceTextEnd(std::size_t from, const TextValue& text) {
  Know();
  from = std::min(from, text_.size());
  // Back to a byte below 0x40, which no double-byte character holds: the
  // bytes before it convert alone to the characters the control starts with.
  std::size_t start = from;
  while (start > 0 && static_cast<unsigned char>(text_[start - 1]) >= 0x40) --start;
  const TextValue after = text_.substr(start, from - start) + text;
  MarkDirty(start);
  text_.resize(start);
  text_ += AsHeld(after);
  return text_.substr(from);
}

}  // namespace vantrel
