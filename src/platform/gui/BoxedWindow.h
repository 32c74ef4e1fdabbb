// The control operations that both windows carry out alike: an edit box is
// an object of its own that does each one itself; any other control takes an
// appended text or a replaced end as a new whole text.
//
// A window gives BoxOf (null for a control that is no edit box) and its own
// GetText and SetText.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/gui/WindowHost.h"

namespace vantrel {

template <typename Box>
class BoxedWindow : public WindowHost {
 public:
  void AppendText(ControlId id, const TextValue& text) override {
    if (Box* box = BoxOf(id)) {
      box->AppendText(text);
      return;
    }
    SetText(id, GetText(id) + text);
  }

  void SetSelectionStart(ControlId id, int offset) override {
    if (Box* box = BoxOf(id))
      box->SetSelectionStart(offset);
  }

  std::optional<TextValue> ReplaceTextEnd(ControlId id, std::size_t from, const TextValue& text,
                                          std::uint64_t userEdits) override {
    if (UserEditCount(id) != userEdits)
      return std::nullopt;
    if (Box* box = BoxOf(id))
      return box->ReplaceTextEnd(from, text);
    TextValue whole = GetText(id);
    whole.resize(std::min(from, whole.size()));
    SetText(id, whole + text);
    return GetText(id).substr(whole.size());
  }

  std::uint64_t UserEditCount(ControlId id) override {
    const Box* box = BoxOf(id);
    return box != nullptr ? box->UserEditCount() : 0;
  }

 protected:
  virtual Box* BoxOf(ControlId id) const = 0;
};

}  // namespace vantrel
