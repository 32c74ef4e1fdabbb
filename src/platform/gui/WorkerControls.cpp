/*
 * Forwards each control operation of a query worker to the window on the GUI thread and waits for
 * it, but only while the worker's query is still the link's current one. Otherwise writes do
 * nothing, and reads give the empty text, nothing, or a zero count.
 */
#include "platform/gui/WorkerControls.h"

#include "platform/gui/GuiThreadCall.h"

namespace vantrel {

WindowControls* WorkerControls::Target() const {
  // Null both when a later query took over and when the window is gone, since the window pointer
  // is then null.
  return link_->currentQuery == query_ ? link_->window : nullptr;
}

TextValue WorkerControls::GetText(ControlId id) {
  TextValue text;
  // Target is checked inside the call because QueryLink is only read and written on the GUI
  // thread.
  RunOnGuiThread([&] {
    if (WindowControls* window = Target())
      text = window->GetText(id);
  });
  return text;
}

void WorkerControls::SetText(ControlId id, const TextValue& text) {
  RunOnGuiThread([&] {
    if (WindowControls* window = Target())
      window->SetText(id, text);
  });
}

void WorkerControls::AppendText(ControlId id, const TextValue& text) {
  RunOnGuiThread([&] {
    if (WindowControls* window = Target())
      window->AppendText(id, text);
  });
}

void WorkerControls::SetSelectionStart(ControlId id, int offset) {
  RunOnGuiThread([&] {
    if (WindowControls* window = Target())
      window->SetSelectionStart(id, offset);
  });
}

std::optional<TextValue> WorkerControls::ReplaceTextEnd(ControlId id, std::size_t from,
                                                        const TextValue& text,
                                                        std::uint64_t userEdits) {
  // Stays empty for a superseded worker, just as for a replace refused over the user's edits.
  std::optional<TextValue> replaced;
  RunOnGuiThread([&] {
    if (WindowControls* window = Target())
      replaced = window->ReplaceTextEnd(id, from, text, userEdits);
  });
  return replaced;
}

std::uint64_t WorkerControls::UserEditCount(ControlId id) {
  std::uint64_t count = 0;
  RunOnGuiThread([&] {
    if (WindowControls* window = Target())
      count = window->UserEditCount(id);
  });
  return count;
}

}  // namespace vantrel
