// The window's controls without a window: each control holds exactly the
// text put into it (line breaks as CR LF, no length limit). Safe to use from
// any thread; vantrel-track and the tests run queries on it.
#pragma once

#include <map>
#include <mutex>

#include "platform/gui/WindowControls.h"

namespace vantrel {

class MemoryWindow : public WindowControls {
 public:
  // The controls start with the window's initial texts, as the control table
  // gives them.
  MemoryWindow();

  TextValue GetText(ControlId id) override;
  void SetText(ControlId id, const TextValue& text) override;
  void AppendText(ControlId id, const TextValue& text) override;
  // No caret to move: nothing reads it without a window.
  void SetSelectionStart(ControlId id, int offset) override;
  std::optional<TextValue> ReplaceTextEnd(ControlId id, std::size_t from, const TextValue& text,
                                          std::uint64_t userEdits) override;
  // No user types here: always 0.
  std::uint64_t UserEditCount(ControlId id) override;

 private:
  std::mutex mutex_;
  std::map<ControlId, TextValue> texts_;
};

}  // namespace vantrel
