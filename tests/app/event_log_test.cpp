// The event log must read exactly as if the whole log were rewritten after
// every line, whatever the lines, the message before them and the user's
// typing in between bring.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/EventLog.h"
#include "app/MemoryWindow.h"
#include "text/TextOps.h"

using namespace vantrel;

namespace {

constexpr ControlId kLog = ControlId::编辑框_日志1;

// A window whose user may type into the log between two operations.
class TypingWindow : public MemoryWindow {
 public:
  TextValue GetText(ControlId id) override {
    ++reads;
    return MemoryWindow::GetText(id);
  }
  std::uint64_t UserEditCount(ControlId) override { return edits_; }
  void UserTypes(const TextValue& text) {
    MemoryWindow::AppendText(kLog, text);
    ++edits_;
  }
  int reads = 0;

 private:
  std::uint64_t edits_ = 0;
};

// A step is a line the query adds, or, when `typed` is set, text the user types.
struct Step {
  TextValue text;
  bool typed = false;
};

// The log as rewriting it whole after every line leaves it.
TextValue Rewritten(const TextValue& message, const std::vector<Step>& steps) {
  TextValue log = message;
  for (const Step& step : steps) {
    log += step.text;
    if (step.typed)
      continue;
    log = ReplaceText(log, "<i>", TextValue());
    log = ReplaceText(log, "<\\/i>", TextValue());
  }
  return log;
}

TEST(EventLog, ReadsAsTheWholeRewriteWouldLeaveIt) {
  struct Case {
    const char* name;
    TextValue message;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"plain lines", "", {{"a  one\r\n"}, {"b  two\r\n"}, {"c  three\r\n"}}},
      {"markup in later lines", "", {{"a  one\r\n"}, {"b  <i>two<\\/i>\r\n"}, {"c  x\r\n"}}},
      {"markup in the message", "msg<i>", {{"a\r\n"}, {"b\r\n"}}},
      {"message ends where a line completes markup", "m<", {{"i>a\r\n"}, {"b\r\n"}}},
      // Taking one "<i>" out makes another, which only the next line's
      // rewrite removes.
      {"markup made by a removal", "", {{"<<i>i>a\r\n"}, {"b\r\n"}, {"c\r\n"}}},
      {"user types markup", "", {{"a\r\n"}, {"<i>typed", true}, {"b\r\n"}, {"c\r\n"}}},
      {"user types half of it", "", {{"a\r\n"}, {"x<", true}, {"i>b\r\n"}}},
      {"user types after the last line", "", {{"a<i>\r\n"}, {"<i>", true}}},
      {"double-byte text", "\xB2\xE9", {{"\xD1\xAF<i>\r\n"}, {"\xB5\xA5\xBA\xC5\r\n"}}},
  };
  for (const Case& item : cases) {
    TypingWindow window;
    window.AppendText(kLog, item.message);
    EventLog log(window, kLog);
    for (const Step& step : item.steps) {
      if (step.typed)
        window.UserTypes(step.text);
      else
        log.AddLine(step.text);
    }
    EXPECT_EQ(window.GetText(kLog), Rewritten(item.message, item.steps)) << item.name;
  }
}

TEST(EventLog, LongLogWithoutMarkupIsNotReadBackForEveryLine) {
  TypingWindow window;
  EventLog log(window, kLog);
  std::vector<Step> steps;
  for (int i = 0; i < 2000; ++i) {
    steps.push_back({"2024-05-01 16:30:00  event " + std::to_string(i) + "\r\n"});
    log.AddLine(steps.back().text);
  }
  // The first line is read back to learn the log; later ones need not be.
  EXPECT_LE(window.reads, 2);
  EXPECT_EQ(window.GetText(kLog), Rewritten("", steps));
}

}  // namespace
