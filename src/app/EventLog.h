// The log as the query fills it with event lines: each line is appended and
// the markup "<i>" and "<\/i>" is then taken out of the whole log.
//
// Rewriting the whole log after every line costs the log's size per event,
// which makes a long answer take hours. The removal scans left to right, so
// a new line can change only the log's last few bytes before it, or what a
// removal left behind: once the log is known, each line rewrites just the
// end from there (WindowControls::ReplaceTextEnd), and the log reads exactly
// as the whole rewrite would leave it, also where the box holds other bytes
// than it was given: the end is learnt from what the box holds. Text the
// user typed into the log makes the next line rewrite it whole, once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gui/WindowControls.h"
#include "text/TextTypes.h"

namespace vantrel {

class EventLog {
 public:
  EventLog(WindowControls& window, ControlId log) : window_(window), log_(log) {}

  void AddLine(const TextValue& line);

 private:
  void RewriteWhole(const TextValue& line);
  // Takes `tail`, the log's text from `base` (a character boundary) on, as
  // the log's end that later lines may still change.
  void Learn(std::size_t base, TextValue tail);

  WindowControls& window_;
  ControlId log_;
  // While `known_`: the log's text from `base_` on, and where the first
  // "<i>" and "<\/i>" the removal would find in the log begin (npos: none).
  bool known_ = false;
  std::uint64_t userEdits_ = 0;
  std::size_t base_ = 0;
  TextValue tail_;
  std::size_t firstOpen_ = 0;
  std::size_t firstClose_ = 0;
};

}  // namespace vantrel
