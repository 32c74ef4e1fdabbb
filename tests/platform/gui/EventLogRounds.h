// The event log on the window's real log box, which the window tests of both
// systems run: after every line it must read as rewriting the whole log
// leaves that box, also where the box holds a byte other than it was given
// (a lone lead byte, 0x80, 0xFF).
#pragma once

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <vector>

#include "app/EventLog.h"
#include "platform/gui/WindowControls.h"
#include "text/TextOps.h"

namespace vantrel {

inline std::vector<std::vector<TextValue>> EventLogRounds() {
  std::vector<std::vector<TextValue>> rounds = {
      {"a\r\n", "\x81<i>x\r\n"},
      {"a\r\n", "\x81<i>x\r\n", "y<\\/i>\r\n"},
      {"<i>a\xFF<\\/i>\r\n", "b\x80<i>\r\n"},
      {"a\x81", "<i>b\r\n", "c\r\n"},
  };
  static const char* const pieces[] = {"a",    "<",    "i>",   "<i>",      "<\\/i>", "<\\/", "\r\n",
                                       "\x81", "\xFF", "\x80", "\xB0\xA1", "\xB0<",  "  "};
  std::mt19937 random(25);
  for (int round = 0; round < 150; ++round) {
    std::vector<TextValue> lines(1 + random() % 10);
    for (TextValue& line : lines) {
      for (int n = static_cast<int>(random() % 6); n > 0; --n)
        line += pieces[random() % std::size(pieces)];
    }
    rounds.push_back(lines);
  }
  return rounds;
}

// Runs the rounds in `window`'s log: each line as the whole rewrite adds it,
// then through an EventLog, and compares the two after every line.
inline void ExpectEventLogReadsAsTheWholeRewrite(WindowControls& window) {
  const std::vector<std::vector<TextValue>> rounds = EventLogRounds();
  for (std::size_t round = 0; round < rounds.size(); ++round) {
    std::vector<TextValue> whole;
    window.SetText(kLogBox, TextValue());
    for (const TextValue& line : rounds[round]) {
      window.AppendText(kLogBox, line);
      window.SetText(kLogBox, ReplaceText(window.GetText(kLogBox), "<i>", TextValue()));
      window.SetText(kLogBox, ReplaceText(window.GetText(kLogBox), "<\\/i>", TextValue()));
      whole.push_back(window.GetText(kLogBox));
    }
    window.SetText(kLogBox, TextValue());
    EventLog log(window, kLogBox);
    for (std::size_t line = 0; line < whole.size(); ++line) {
      log.AddLine(rounds[round][line]);
      ASSERT_EQ(window.GetText(kLogBox), whole[line]) << "round " << round << ", line " << line;
    }
  }
}

}  // namespace vantrel
