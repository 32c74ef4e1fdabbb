/*
 * Checks TextBetween against a table: it returns the text after the left delimiter up to the next
 * right one. The result is empty when either delimiter is missing or the left one is empty, case
 * is folded on request, and GBK double-byte characters are kept whole. The GBK text of "#引号" in a
 * delimiter stands for a double quote, as the k"a"v"z case shows. A second test checks that the
 * caller's delimiter strings come back unchanged.
 */
#include "text/TextBetween.h"

#include <gtest/gtest.h>

#include "platform/codepage/CodePage.h"

using namespace vantrel;

namespace {

struct Case {
  std::string text, left, right;
  int startPos;
  bool ignoreCase;
  std::string expected;
};

TEST(TextBetween, CutsBetweenTheDelimiters) {
  const std::string quote = GbkFromUtf8("#引号");
  ASSERT_EQ(quote, "\x23\xD2\xFD\xBA\xC5");
  // In "k=\xB0;v;" the first ';' is the trail byte of the character \xB0;, so the cut runs to the
  // second ';' and keeps "\xB0;v"; in "\xB0=k=1;" the first '=' is likewise a trail byte.
  const Case cases[] = {
      {"[{\"comCode\":\"shunfeng\",\"id\":\"\",\"x\":1}]", "[{\"comCode\":\"", "\",\"id\":\"\"", 0,
       false, "shunfeng"},
      {"a=1; b=2", "a=", ";", 0, false, "1"},
      {"a=1", "a=", ";", 0, false, ""},
      {"x;y", "a=", ";", 0, false, ""},
      {"x;y=1;", "y=", ";", 0, false, "1"},
      {"k\"a\"v\"z", quote + "a" + quote, quote, 0, false, "v"},
      {"abcab", "A", "b", 0, false, ""},
      {"abcab", "A", "b", 0, true, ""},
      {"xAyb", "a", "b", 0, true, "y"},
      {"a=1;a=2;", "a=", ";", 4, false, "2"},
      {"a=1;", "", ";", 0, false, ""},
      {"", "a", "b", 0, false, ""},
      // A trail byte equal to the delimiter's first byte is not the delimiter.
      {"k=\xB0;v;", "k=", ";", 0, false, "\xB0;v"},
      {"\xB0=k=1;", "=", ";", 0, false, "1"},
  };
  // The streamed text and delimiters name the failing row, since the table has no row labels.
  for (const Case& c : cases) {
    EXPECT_EQ(TextBetween(c.text, c.left, c.right, c.startPos, c.ignoreCase), c.expected)
        << c.text << " | " << c.left << " | " << c.right;
  }
}

TEST(TextBetween, LeavesTheCallersDelimitersUnchanged) {
  const std::string quote = GbkFromUtf8("#引号");
  TextValue left = quote, right = quote;
  EXPECT_EQ(TextBetween("a\"b\"c", left, right), "b");
  EXPECT_EQ(left, quote);
  EXPECT_EQ(right, quote);
}

}  // namespace
