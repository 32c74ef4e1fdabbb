#include "app/EventLog.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "text/ByteRules.h"
#include "text/TextOps.h"

namespace vantrel {

namespace {

const TextValue kMarkupOpen = "<i>";
const TextValue kMarkupClose = "<\\/i>";

TextValue WithoutMarkup(const TextValue& text) {
  return ReplaceText(ReplaceText(text, kMarkupOpen, TextValue()), kMarkupClose, TextValue());
}

// A cut this many bytes before the log's end and before the first markup the
// removal would find in it leaves the log before the cut as it is: no match
// of either pass can begin before the cut (the longer is five bytes), and
// the first pass changes none of the bytes after it that the second reads.
constexpr std::size_t kReach = 8;
// The end kept for later lines reaches this far before the cut: markup that
// a removal leaves behind moves the next cut back by a few bytes.
constexpr std::size_t kKeep = 64;

std::size_t FirstMatch(std::string_view text, std::string_view pattern) {
  const int at = FindText(text, pattern);
  return at < 0 ? std::string_view::npos : static_cast<std::size_t>(at) - 1;
}

}  // namespace

void EventLog::AddLine(const TextValue& line) {
  if (known_) {
    const std::size_t settled = std::min({base_ + tail_.size(), firstOpen_, firstClose_});
    if (settled >= base_ + kReach || base_ == 0) {
      const std::size_t limit = settled >= base_ + kReach ? settled - base_ - kReach : 0;
      // The last character boundaries at or before the limit, and far enough
      // before it, as the removal's scan steps (offsets into tail_).
      std::size_t cut = 0;
      std::size_t keep = 0;
      for (std::size_t i = 0; i <= limit && i < tail_.size(); i += IsLeadByte(tail_[i]) ? 2 : 1) {
        cut = i;
        if (i + kKeep < limit)
          keep = i;
      }
      const TextValue given = tail_.substr(cut) + line;
      const std::size_t from = base_ + cut;
      // The whole rewrite looks for markup in what the box holds. A box
      // holds a well-formed text as given; one that is not, it converts:
      // the end is then put in first and the markup looked for in its form.
      const bool asGiven = IsWellFormedGbk(given);
      TextValue end = asGiven ? WithoutMarkup(given) : TextValue();
      std::optional<TextValue> held;
      if (asGiven)
        held = window_.ReplaceTextEnd(log_, from, end, userEdits_);
      if (!asGiven || (held && *held != end)) {
        held = window_.ReplaceTextEnd(log_, from, given, userEdits_);
        if (held && (end = WithoutMarkup(*held)) != *held)
          held = window_.ReplaceTextEnd(log_, from, end, userEdits_);
      }
      if (held) {
        TextValue kept = tail_.substr(keep, cut - keep);
        kept += *held;
        Learn(base_ + keep, std::move(kept));
        return;
      }
    }
  }
  RewriteWhole(line);
}

void EventLog::RewriteWhole(const TextValue& line) {
  window_.AppendText(log_, line);
  // Counted before the reads: an edit after the count shows up next time.
  userEdits_ = window_.UserEditCount(log_);
  window_.SetText(log_, ReplaceText(window_.GetText(log_), kMarkupOpen, TextValue()));
  TextValue text = ReplaceText(window_.GetText(log_), kMarkupClose, TextValue());
  window_.SetText(log_, text);
  Learn(0, std::move(text));
}

void EventLog::Learn(std::size_t base, TextValue tail) {
  known_ = true;
  base_ = base;
  tail_ = std::move(tail);
  // Nothing before `base` is markup the removal would find.
  firstOpen_ = FirstMatch(tail_, kMarkupOpen);
  firstClose_ = FirstMatch(tail_, kMarkupClose);
  if (firstOpen_ != std::string_view::npos)
    firstOpen_ += base;
  if (firstClose_ != std::string_view::npos)
    firstClose_ += base;
}

}  // namespace vantrel
