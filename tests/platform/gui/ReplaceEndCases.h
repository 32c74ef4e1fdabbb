// The cases of replacing an edit box's end that the window tests of both
// systems run: ends that begin inside a line break, inside a double-byte
// character, after a byte the text operations take for a lead byte though
// the box does not, past the end; and random texts built of such pieces.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <random>
#include <vector>

#include "support/Gbk.h"
#include "text/TextTypes.h"

namespace vantrel {

struct ReplaceEndCase {
  TextValue before;
  std::size_t from;
  TextValue end;

  // What setting the whole text to the replaced one would put in the box.
  TextValue Whole() const { return before.substr(0, std::min(from, before.size())) + end; }
};

inline std::vector<ReplaceEndCase> ReplaceEndCases() {
  return {
      {"a<i>b\r\n", 1, "b\r\nc\r\n"},
      {"a\r\nb", 2, "X"},
      {"a\r", 2, "\nb"},
      {"a\rb", 2, "\nb"},
      {Gbk("快递\r\n单号"), 3, "x"},
      {Gbk("单号：123"), 8, Gbk("件")},
      {"\x80" + Gbk("中文") + "\r\n", 2, "\xD0\xB0\xA1"},
      {"abc", 99, "\r\nd"},
      {Gbk("快递\r\n"), 0, ""},
      {"", 0, "\r\n\r\n"},
  };
}

// A case of up to seven pieces before and after, the end beginning anywhere
// up to one byte past the text.
inline ReplaceEndCase RandomReplaceEndCase(std::mt19937& random) {
  static const char* const pieces[] = {"a",        "<",        "\r",       "\n",   "\r\n",
                                       "\xB0\xA1", "\xB0\x41", "\x81\x40", "\x80", " "};
  auto text = [&] {
    TextValue t;
    for (int n = static_cast<int>(random() % 8); n > 0; --n)
      t += pieces[random() % std::size(pieces)];
    return t;
  };
  ReplaceEndCase c;
  c.before = text();
  c.end = text();
  c.from = random() % (c.before.size() + 2);
  return c;
}

}  // namespace vantrel
