#include "app/EventLog.h"

#include <algorithm>

#include "text/TextOps.h"

namespace vantrel {

namespace {

const TextValue kMarkupOpen = "<i>";
const TextValue kMarkupClose = "<\\/i>";

// By bytes, not characters: it may find markup that the rewrite would not,
// which only costs a rewrite, never a missed one.
bool MayHoldMarkup(std::string_view text) {
  return text.find(kMarkupOpen) != std::string_view::npos ||
         text.find(kMarkupClose) != std::string_view::npos;
}

// Enough of the log's end for markup that begins there and ends in a new line.
constexpr std::size_t kJoinBytes = 16;

}  // namespace

void EventLog::AddLine(const TextValue& line) {
  window_.AppendText(log_, line);
  const std::uint64_t userEdits = window_.UserEditCount(log_);
  if (known_ && userEdits == userEdits_) {
    const std::size_t keep = std::min(text_.size(), kJoinBytes);
    if (!MayHoldMarkup(TextValue(text_, text_.size() - keep) + line)) {
      text_ += line;
      return;
    }
  }
  // Counted before the reads: an edit after the count shows up next time.
  userEdits_ = userEdits;
  window_.SetText(log_, ReplaceText(window_.GetText(log_), kMarkupOpen, TextValue()));
  text_ = ReplaceText(window_.GetText(log_), kMarkupClose, TextValue());
  window_.SetText(log_, text_);
  known_ = !MayHoldMarkup(text_);
}

}  // namespace vantrel
