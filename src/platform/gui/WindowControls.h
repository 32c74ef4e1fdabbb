// The window's controls, named as on the form, and the operations a query
// worker may use on them. Each operation is carried out on the GUI
// thread while the caller waits; an edit box gives back exactly the text put
// into it (line breaks as CR LF, no length limit).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "text/TextTypes.h"

namespace vantrel {

enum class ControlId {
  透明标签1,
  图片框4,
  透明标签12,
  透明标签13,
  透明标签14,
  编辑框3,
  按钮_查询1,
  编辑框_日志1,
  编辑框4,
};

// The controls by their part in the window. The form's own names above
// belong to the control table (ControlTable.cpp); all other code says these.
inline constexpr ControlId kContactLabel = ControlId::透明标签1;
inline constexpr ControlId kLogoPicture = ControlId::图片框4;
inline constexpr ControlId kNumberCaption = ControlId::透明标签12;
inline constexpr ControlId kCompanyCaption = ControlId::透明标签13;
inline constexpr ControlId kStatusLine = ControlId::透明标签14;
inline constexpr ControlId kNumberBox = ControlId::编辑框3;
inline constexpr ControlId kQueryButton = ControlId::按钮_查询1;
inline constexpr ControlId kLogBox = ControlId::编辑框_日志1;
inline constexpr ControlId kScratchBox = ControlId::编辑框4;

class WindowControls {
 public:
  virtual ~WindowControls() = default;
  virtual TextValue GetText(ControlId id) = 0;
  virtual void SetText(ControlId id, const TextValue& text) = 0;
  // Caret to the end, scrolled into view, text inserted there.
  virtual void AppendText(ControlId id, const TextValue& text) = 0;
  // Empty selection at the 0-based character offset, scrolled into view.
  virtual void SetSelectionStart(ControlId id, int offset) = 0;
  // The text from byte `from` on becomes `text` (caret to the end, scrolled
  // into view), at the cost of that end rather than of the whole text; `from`
  // past the end appends. Gives the bytes the control then holds from `from`
  // on: a text it cannot hold as given reads back as it converted it.
  // Carried out only while UserEditCount is still `userEdits`, so that it
  // never lands in text the user has changed: nothing, and the control left
  // as it is, otherwise.
  virtual std::optional<TextValue> ReplaceTextEnd(ControlId id, std::size_t from,
                                                  const TextValue& text,
                                                  std::uint64_t userEdits) = 0;
  // Grows whenever the user changes the control's text, never through the
  // operations above: a caller that knows the text it wrote can tell from an
  // unchanged count that the text is still that one.
  virtual std::uint64_t UserEditCount(ControlId id) = 0;
};

}  // namespace vantrel
