// The log as the query fills it with event lines: each line is appended and
// the markup "<i>" and "<\/i>" is then taken out of the whole log.
//
// Rewriting the whole log after every line costs the log's size per event,
// which makes a long answer take hours. While the log is known to hold no
// markup and the user has not changed it, a line that brings no markup is
// only appended: the log then reads exactly as the rewrite would leave it.
#pragma once

#include <cstdint>

#include "platform/gui/WindowControls.h"
#include "text/TextTypes.h"

namespace vantrel {

class EventLog {
 public:
  EventLog(WindowControls& window, ControlId log) : window_(window), log_(log) {}

  void AddLine(const TextValue& line);

 private:
  WindowControls& window_;
  ControlId log_;
  // The log's text as last written here, while `known_`.
  bool known_ = false;
  TextValue text_;
  std::uint64_t userEdits_ = 0;
};

}  // namespace vantrel
