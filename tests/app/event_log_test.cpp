// The event log must read exactly as if the whole log were rewritten after
// every line, whatever the lines, the message before them and the user's
// typing in between bring.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "app/EventLog.h"
#include "app/MemoryWindow.h"
#include "text/TextOps.h"

using namespace vantrel;

namespace {

// A window whose user may type into the log between two operations.
class TypingWindow : public MemoryWindow {
 public:
  TextValue GetText(ControlId id) override {
    ++reads;
    return MemoryWindow::GetText(id);
  }
  std::uint64_t UserEditCount(ControlId) override { return edits_; }
  void UserTypes(const TextValue& text) {
    MemoryWindow::AppendText(kLogBox, text);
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

// A message in the log before the query, then the steps.
struct LogCase {
  const char* name;
  TextValue message;
  std::vector<Step> steps;
};

// Takes the steps and, after each, compares the log with the whole rewrite.
void ExpectReadsAsRewritten(const LogCase& item) {
  TypingWindow window;
  window.AppendText(kLogBox, item.message);
  EventLog log(window, kLogBox);
  std::vector<Step> done;
  for (const Step& step : item.steps) {
    if (step.typed)
      window.UserTypes(step.text);
    else
      log.AddLine(step.text);
    done.push_back(step);
    EXPECT_EQ(window.GetText(kLogBox), Rewritten(item.message, done))
        << item.name << ", after step " << done.size();
  }
}

TEST(EventLog, ReadsAsTheWholeRewriteWouldLeaveIt) {
  const LogCase cases[] = {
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
  for (const LogCase& item : cases) ExpectReadsAsRewritten(item);
}

TEST(EventLog, LongLogWithoutMarkupIsNotReadBackForEveryLine) {
  TypingWindow window;
  EventLog log(window, kLogBox);
  std::vector<Step> steps;
  for (int i = 0; i < 2000; ++i) {
    steps.push_back({"2024-05-01 16:30:00  event " + std::to_string(i) + "\r\n"});
    log.AddLine(steps.back().text);
  }
  // The first line is read back to learn the log; later ones need not be.
  EXPECT_LE(window.reads, 2);
  EXPECT_EQ(window.GetText(kLogBox), Rewritten("", steps));
}

// Markup that only a later line completes, or that sits at the log's very
// end, is where rewriting the end alone could go wrong.
TEST(EventLog, EndRewriteReadsAsTheWholeRewriteForMarkupAcrossLines) {
  const LogCase cases[] = {
      {"opened in one line, closed in a later one",
       "",
       {{"a  <i>one\r\n"}, {"b  two<\\/i>\r\n"}, {"c  three\r\n"}}},
      {"a line ends in half of each", "", {{"a  one<\\\r\n"}, {"/i>b  two<\r\n"}, {"i>c\r\n"}}},
      {"markup at the very end", "", {{"a  one\r\n"}, {"b  two<\\/i>"}, {"<i>"}}},
      {"half markup at the end, the rest next", "", {{"a\r\n"}, {"b<\\/"}, {"i>c\r\n"}}},
      {"a removal leaves markup across the cut",
       "",
       {{"0123456789abcdef\r\n"}, {"x<<\\/i>"}, {"i>y\r\n"}, {"z\r\n"}}},
      {"a removal joins a closing across lines", "", {{"a  one<\\/<"}, {"i>i>b\r\n"}}},
      {"a later removal completes a closing", "", {{"a  one<\\/i<i"}, {">>b\r\n"}}},
      {"nested removals", "", {{"<<<\\/i>\\/i>i>a\r\n"}, {"<<\\/i>"}, {"i>i>b\r\n"}}},
      {"a double-byte character hides what looks like markup",
       "\xB2",
       {{"<i>a\r\n"}, {"\x80<i>b\r\n"}, {"\xB2\xE9<\\/i>c\r\n"}}},
      {"user types an opening, a line closes it",
       "",
       {{"a\r\n"}, {"<\\/", true}, {"i>b\r\n"}, {"c<i>\r\n"}}},
      {"user types markup between lines of markup",
       "m",
       {{"<i>a\r\n"}, {"<i>x", true}, {"b<\\/i>\r\n"}, {"<\\/i>", true}, {"c\r\n"}}},
  };
  for (const LogCase& item : cases) ExpectReadsAsRewritten(item);
}

// Lines built from pieces of markup, double-byte characters and breaks, with
// the user typing now and then: every state of the log is checked.
TEST(EventLog, EndRewriteReadsAsTheWholeRewriteForMixedPieces) {
  const TextValue pieces[] = {"<",      "i",    ">",        "\\",   "/",    "<i>",
                              "<\\/i>", "<\\/", "a",        "  ",   "\r",   "\n",
                              "\r\n",   "\x80", "\xB2\xE9", "\xD1", "i>i>", "0123456789abcdefghij"};
  std::mt19937 random(16);
  for (int run = 0; run < 400; ++run) {
    TypingWindow window;
    EventLog log(window, kLogBox);
    std::vector<Step> done;
    for (int line = 0; line < 24; ++line) {
      Step step;
      for (int count = static_cast<int>(random() % 7); count > 0; --count)
        step.text += pieces[random() % std::size(pieces)];
      step.typed = random() % 8 == 0;
      if (step.typed)
        window.UserTypes(step.text);
      else
        log.AddLine(step.text);
      done.push_back(step);
      ASSERT_EQ(window.GetText(kLogBox), Rewritten("", done)) << "run " << run << ", line " << line;
    }
  }
}

// The window's log as a query sees its cost: bytes handed over per line.
class MeasuredWindow : public MemoryWindow {
 public:
  TextValue GetText(ControlId id) override {
    read += MemoryWindow::GetText(id).size();
    return MemoryWindow::GetText(id);
  }
  std::optional<TextValue> ReplaceTextEnd(ControlId id, std::size_t from, const TextValue& text,
                                          std::uint64_t userEdits) override {
    largestEnd = std::max(largestEnd, text.size());
    return MemoryWindow::ReplaceTextEnd(id, from, text, userEdits);
  }
  std::size_t read = 0;
  std::size_t largestEnd = 0;
};

TEST(EventLog, LinesWithMarkupRewriteOnlyTheLogsEnd) {
  MeasuredWindow window;
  EventLog log(window, kLogBox);
  std::vector<Step> steps;
  for (int i = 0; i < 2000; ++i) {
    // Markup in every line, one pair of it split over two lines.
    steps.push_back({"2024-05-01 16:30:00  <i>event<\\/i> " + std::to_string(i) +
                     (i % 2 == 0 ? " <i>\r\n" : " <\\/i>\r\n")});
    log.AddLine(steps.back().text);
  }
  // The first line is read to learn the log; after it, each end rewritten is
  // about two lines long.
  EXPECT_LT(window.read, 200u);
  EXPECT_LT(window.largestEnd, 200u);
  const TextValue text = window.MemoryWindow::GetText(kLogBox);
  EXPECT_GT(text.size(), 50'000u);
  EXPECT_EQ(text, Rewritten("", steps));
}

}  // namespace
