// Texts for the boxes: line breaks of every kind, Chinese, long and empty,
// with the lines the log shows for each.
#pragma once

#include <vector>

#include "WindowUnderTest.h"
#include "support/Platform.h"

namespace vantrel {

struct BoxTextCase {
  const char* what;
  TextValue text;
  int logLines;  // lines the log shows; 0: not asked
};

inline std::vector<BoxTextCase> BoxTextCases() {
  return {
      {"CR LF lines", "a\r\nb\r\n", 3},
      {"empty lines", "\r\n\r\nx", 3},
      {"a break cut in two", "ab\r\ncd", 2},
      {"lone CR", "a\rb\r", 1},
      // Wine's edit control breaks the line there; Windows' does not.
      {"lone LF", "\na\nb", kOnWindows ? 0 : 1},
      {"Chinese", Gbk("快递\r\n单号：123"), 2},
      {"40,000 bytes", LongText(40000), 0},
      {"100,000 bytes", LongText(100000), 0},
      {"empty", "", 1},
  };
}

// The four boxes a query writes to.
inline constexpr ControlId kWrittenBoxes[] = {kLogBox, kScratchBox, kNumberBox, kStatusLine};

}  // namespace vantrel
