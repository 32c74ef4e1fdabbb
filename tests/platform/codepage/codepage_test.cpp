#include "platform/codepage/CodePage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codepage/Collation.h"
#include "support/Platform.h"

using namespace vantrel;

namespace {

TEST(CodePage, ConvertsChineseBothWays) {
  const TextValue gbk = "\xB2\xE9\xD1\xAF";  // 查询
  EXPECT_EQ(GbkFromUtf8("查询"), gbk);
  EXPECT_EQ(Utf8FromGbk(gbk), "查询");
  ByteSet wide = GbkToUtf16(gbk);
  EXPECT_EQ(wide, (ByteSet{0xE5, 0x67, 0xE2, 0x8B, 0, 0}));
  EXPECT_EQ(Utf16ToGbk(wide), gbk);
}

TEST(CodePage, EmptyAndNulRules) {
  EXPECT_TRUE(GbkToUtf16("").empty());
  EXPECT_EQ(Utf16ToGbk(ByteSet{'a', 0, 0, 0, 'b', 0}), "a");
  EXPECT_EQ(Utf16ToGbk(ByteSet{'a', 0, 'b'}), "a");  // an odd last byte is no character
  EXPECT_EQ(WideToGbk(std::u16string(u"x\0y", 3)), "x");
}

TEST(CodePage, UnrepresentableCharactersBecomeTheDefaultCharacter) {
  // An emoji has no GBK form; Windows writes one "?" for each of its halves.
  EXPECT_EQ(WideToGbk(u"a\U0001F600b"), kOnWindows ? "a??b" : "a?b");
  EXPECT_EQ(WideToGbk(u"\u0E01"), "?");  // nor has Thai
  std::u16string loneSurrogate = u"a";
  loneSurrogate.push_back(0xD800);
  EXPECT_EQ(WideToGbk(loneSurrogate + u"b"), "a?b");
}

ByteSet Utf16Le(std::u16string_view wide) {
  ByteSet bytes;
  for (char16_t c : wide) {
    bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  return bytes;
}

// A base letter and a combining mark compose where GBK has the composite;
// an invisible character still becomes "?", never nothing.
TEST(CodePage, MarksComposeAndInvisibleCharactersBecomeTheDefaultCharacter) {
  const struct {
    std::u16string wide;
    TextValue gbk;
  } cases[] = {
      {u"e\u0301", "\xA8\xA6"},  // é
      {u"caf\u00E9 cafe\u0301", "caf\xA8\xA6 caf\xA8\xA6"},
      // ǘ: Linux composes one mark at a time; Windows only the first pair.
      {u"u\u0308\u0301", kOnWindows ? "\xA8\xB9?" : "\xA8\xB6"},
      {u"\u0435\u0308", "\xA7\xD7"},  // Cyrillic ё
      {u"\u304B\u3099", "\xA4\xAC"},  // が from か and the voiced mark
      {u"\u0301e", "?e"},             // a mark with nothing before it
      {u"x\u0301", "x?"},             // no composite: the mark stays apart
      {u"\u4E2D\u0301", "\xD6\xD0?"},
      {u"\uF92C", "\xFD\x9C"},  // a compatibility ideograph stays itself
      {u"a\u200Bb", "a?b"},
      {u"a\uFEFFb", "a?b"},
      {u"\u2764\uFE0F", "??"},
      {u"\uFEFF", "?"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf16ToGbk(Utf16Le(c.wide)), c.gbk) << "case #" << (&c - cases);
  }
  EXPECT_EQ(WideToGbk(u"a\u200B\uFE0F\uFEFFb\U000E0001"), kOnWindows ? "a???b??" : "a???b?");
}

// Linux orders digit runs by value; Windows digit by digit, and null before
// the empty text. Fixed-width time stamps order by time on both.
TEST(Collation, OrdersDigitRunsNumericallyAndIsConsistent) {
  EXPECT_LT(lstrcmpA("2018-04-09", "2018-04-10"), 0);
  EXPECT_EQ(lstrcmpA("a9", "a10"), kOnWindows ? 1 : -1);
  EXPECT_EQ(lstrcmpA("abc", "abc"), 0);
  EXPECT_LT(lstrcmpA("", "a"), 0);
  EXPECT_EQ(lstrcmpA(nullptr, ""), kOnWindows ? -1 : 0);
  const TextValue a = GbkFromUtf8("已签收"), b = GbkFromUtf8("派送中");
  EXPECT_EQ(lstrcmpA(a.c_str(), b.c_str()), -lstrcmpA(b.c_str(), a.c_str()));
  EXPECT_NE(lstrcmpA(a.c_str(), b.c_str()), 0);
  EXPECT_EQ(CollationKey("a9") < CollationKey("a10"), lstrcmpA("a9", "a10") < 0);
}

// Every text of up to three pieces (ASCII and fullwidth digits, a letter, a
// Chinese character): the comparison agrees with the order of the keys in
// both directions, which makes it one order, transitive as a sort needs.
TEST(Collation, ComparisonAndKeyGiveOneOrder) {
  const TextValue pieces[] = {"0", "1", "a", "\xA3\xB0", "\xA3\xB1", GbkFromUtf8("单")};
  std::vector<TextValue> texts = {""};
  for (std::size_t pieceCount = 0, from = 0; pieceCount < 3; ++pieceCount) {
    const std::size_t to = texts.size();
    for (std::size_t i = from; i < to; ++i) {
      for (const TextValue& piece : pieces) texts.push_back(texts[i] + piece);
    }
    from = to;
  }
  std::vector<std::string> keys;
  for (const TextValue& text : texts) keys.push_back(CollationKey(text));
  int disagreeing = 0;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    for (std::size_t j = 0; j < texts.size(); ++j) {
      const int compared = lstrcmpA(texts[i].c_str(), texts[j].c_str());
      const int byKey = keys[i].compare(keys[j]);
      if ((compared < 0) != (byKey < 0) || (compared > 0) != (byKey > 0)) {
        if (++disagreeing <= 5)
          ADD_FAILURE() << testing::PrintToString(texts[i]) << " vs "
                        << testing::PrintToString(texts[j]);
      }
    }
  }
  EXPECT_EQ(disagreeing, 0) << "of " << texts.size() << " texts";
}

}  // namespace
