/*
 * Table tests for the GBK-aware text helpers: searching, replacing, splitting, trimming, cutting
 * by byte count, ASCII case change, integer parsing and NUL-ended bytes. Throughout, a high byte
 * such as 0xB0 takes the next byte with it as one character. A match, split or case change
 * therefore never starts on a trail byte, even when that byte equals an ASCII letter or ';'. A
 * lead byte that ends the text stands alone.
 */
#include "text/TextOps.h"

#include <gtest/gtest.h>

#include "platform/codepage/CodePage.h"

using namespace vantrel;

namespace {

// 0xB0 0x41 is one GBK character whose trail byte is an ASCII 'A'.
const std::string kTrailA = "\xB0\x41";

struct FindCase {
  std::string text, pattern;
  int startPos;
  bool ignoreCase;
  int expected;
};

// Positions are 1-based and -1 means no match; a start of 0 or below counts as 1, and a start past
// the end or an empty pattern finds nothing. In "a\xB0\xB0\xB0;b;" the characters are a, \xB0\xB0,
// \xB0; and b, so the first real ';' is byte 7.
TEST(FindText, FindsAtCharacterBoundariesOnly) {
  const FindCase cases[] = {
      {"abcabc", "bc", 1, false, 2},
      {"abcabc", "bc", 3, false, 5},
      {"abcabc", "bc", 0, false, 2},
      {"abcabc", "bc", -5, false, 2},
      {"abcabc", "bc", 6, false, -1},
      {"abcabc", "bc", 7, false, -1},
      {"abc", "", 1, false, -1},
      {"", "a", 1, false, -1},
      {"ABC", "b", 1, false, -1},
      {"ABC", "b", 1, true, 2},
      {"xAyb", "a", 1, true, 2},
      {kTrailA + "A", "A", 1, false, 3},  // the trail byte is not a match
      {kTrailA + "A", "a", 1, true, 3},
      {"a" + kTrailA, "A", 1, false, -1},
      {"\xB0", "\xB0", 1, false, 1},
      {"\xB0\xB0\xB0\xB0;", ";", 1, false, 5},  // after two characters
      {"a\xB0\xB0\xB0;b;", ";", 1, false, 7},   // the first ';' is a trail byte
      {"\xB0\xB0\xB0;b;", ";", 2, false, 4},  // a start inside a character counts from there  // a
                                              // lone lead byte at the end still matches itself
  };
  for (const FindCase& c : cases) {
    EXPECT_EQ(FindText(c.text, c.pattern, c.startPos, c.ignoreCase), c.expected)
        << c.text << " / " << c.pattern << " from " << c.startPos;
  }
}

// The second argument bounds the search: from 4 the '.' at 4 no longer counts and the one at 2 is
// found, and from 2 none is left.
TEST(FindLastText, FindsTheLastOccurrenceEndingBeforeAPosition) {
  EXPECT_EQ(FindLastText("a.b.c", "."), 4);
  EXPECT_EQ(FindLastText("a.b.c", ".", 4), 2);
  EXPECT_EQ(FindLastText("a.b.c", ".", 2), -1);
  EXPECT_EQ(FindLastText("abc", "x"), -1);
  EXPECT_EQ(FindLastText(kTrailA + "A", "A"), 3);
}

// Matches are taken left to right and each replaced stretch is skipped, so "aaa" with "aa" gives
// "ba"; an empty pattern leaves the text alone.
TEST(ReplaceText, ReplacesEveryOccurrenceWithoutOverlap) {
  EXPECT_EQ(ReplaceText("aaa", "aa", "b"), "ba");
  EXPECT_EQ(ReplaceText("a<i>b<i>", "<i>", ""), "ab");
  EXPECT_EQ(ReplaceText("Set-cookie SET-COOKIE", "set-cookie", "Set-Cookie", true),
            "Set-Cookie Set-Cookie");
  EXPECT_EQ(ReplaceText(kTrailA + "A", "A", "x"), kTrailA + "x");
  EXPECT_EQ(ReplaceText("abc", "", "x"), "abc");
  EXPECT_EQ(ReplaceText("", "a", "x"), "");
}

// Only an empty rest after the last delimiter is dropped: "l1\r\nl2\r\n\r\n" keeps the empty piece
// between the last two delimiters.
TEST(SplitText, KeepsEmptyPiecesButNotAnEmptyRest) {
  struct Case {
    std::string text, delimiter;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"a;b;c", ";", {"a", "b", "c"}},
      {"a;;b", ";", {"a", "", "b"}},
      {"a;b;", ";", {"a", "b"}},
      {";a", ";", {"", "a"}},
      {"", ";", {}},
      {"abc", ";", {"abc"}},
      {"l1\r\nl2\r\n\r\n", "\r\n", {"l1", "l2", ""}},
      {kTrailA + ";x", "A", {kTrailA + ";x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitText(c.text, c.delimiter).Items(), c.pieces) << c.text;
}

// Both the ASCII space and the two-byte \xA1\xA1 count as space; a tab is neither trimmed nor
// removed.
TEST(Spaces, TrimAndRemoveBothKindsOfSpace) {
  const std::string ideographic = "\xA1\xA1";
  EXPECT_EQ(TrimSpaces("  a b  "), "a b");
  EXPECT_EQ(TrimSpaces(ideographic + "a" + ideographic + " "), "a");
  EXPECT_EQ(TrimSpaces("   "), "");
  EXPECT_EQ(RemoveAllSpaces("a b" + ideographic + "c"), "abc");
  EXPECT_EQ(TrimSpaces("\ta\t"), "\ta\t");
  // 0xB0 0xA1 is a character whose trail byte looks like half a space.
  EXPECT_EQ(RemoveAllSpaces("\xB0\xA1\xA1x"), "\xB0\xA1\xA1x");
  EXPECT_EQ(TrimSpaces("x\xB0\xA1\xA1"), "x\xB0\xA1\xA1");
}

TEST(Parts, TakeBytesAndGiveEmptyForCountsBelowOne) {
  EXPECT_EQ(LeftText("abcdef", 2), "ab");
  EXPECT_EQ(LeftText("abc", 9), "abc");
  EXPECT_EQ(LeftText("abc", 0), "");
  EXPECT_EQ(RightText("abcdef", 2), "ef");
  EXPECT_EQ(RightText("abc", -1), "");
  EXPECT_EQ(MiddleText("abcdef", 3, 2), "cd");
  EXPECT_EQ(MiddleText("abcdef", 10, 2), "");
  EXPECT_EQ(ToLowerAscii("AbC\xC4\xE3"), "abc\xC4\xE3");
  EXPECT_EQ(ToUpperAscii("aBc\xC4\xE3"), "ABC\xC4\xE3");
}

TEST(AsciiCase, ChangesSingleByteLettersOnly) {
  // Trail bytes that are ASCII letters: 學 8C 57 ('W') and 寃 8C 77 ('w'),
  // 說 D5 66 ('f') and 誇 D5 46 ('F').
  const std::string xue = "\x8C\x57", yuan = "\x8C\x77", shuo = "\xD5\x66", kua = "\xD5\x46";
  const std::pair<std::string, std::string> lower[] = {
      {"HTTP://" + xue + ".CN/", "http://" + xue + ".cn/"},
      {xue + shuo + "A" + kua, xue + shuo + "a" + kua},
      {"\x8C", "\x8C"},  // a lead byte that ends the text
  };
  for (const auto& [text, expected] : lower) EXPECT_EQ(ToLowerAscii(text), expected) << text;
  const std::pair<std::string, std::string> upper[] = {
      {"key=" + shuo + yuan, "KEY=" + shuo + yuan},
      {"a\x8C", "A\x8C"},
  };
  for (const auto& [text, expected] : upper) EXPECT_EQ(ToUpperAscii(text), expected) << text;

  // Case folding works per character, so two characters that differ only in the case of their
  // trail byte stay different: yuan never matches xue, while xue after yuan and '=' is found at
  // byte 4.
  const FindCase finds[] = {
      {yuan + "=", xue + "=", 1, true, -1},
      {yuan + "=" + xue + "=", xue + "=", 1, true, 4},
      {kua + "x", shuo + "X", 1, true, -1},
      {"A" + shuo + "X", "a" + shuo + "x", 1, true, 1},
  };
  for (const FindCase& c : finds) {
    EXPECT_EQ(FindText(c.text, c.pattern, c.startPos, c.ignoreCase), c.expected)
        << c.text << " / " << c.pattern;
  }
  EXPECT_FALSE(ContainsText(yuan, xue, true));
  EXPECT_EQ(ReplaceText(yuan + xue, xue, "x", true), yuan + "x");
}

// Leading blanks and one sign are read, then digits up to the first other byte; no digit gives 0,
// and a value past the int range is held at 2147483647.
TEST(TextToInt, ReadsBlanksSignAndDigits) {
  const std::pair<std::string, int> cases[] = {
      {"8080", 8080}, {"  42abc", 42}, {"-7", -7}, {"+3", 3},
      {"", 0},        {"abc", 0},      {"- 1", 0}, {"99999999999", 2147483647},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(TextToInt(text), value) << text;
}

TEST(BytesToText, StopsAtTheFirstNul) {
  EXPECT_EQ(BytesToText(ByteSet{'a', 'b', 0, 'c'}), "ab");
  EXPECT_EQ(BytesToText(ByteSet{'a', 'b'}), "ab");
  EXPECT_EQ(BytesToText(ByteSet{}), "");
}

}  // namespace
