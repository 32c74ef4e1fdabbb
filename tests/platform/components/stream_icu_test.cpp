// The stream component converts exactly as the ICU converters it stands on.
#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <random>
#include <string>

#include "StreamFixture.h"
#include "platform/codepage/IcuSubstitute_linux.h"

using namespace vantrel;

namespace {

TEST_F(StreamTest, GbkConvertsLongTextsExactlyAsIcu) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* icu = ucnv_open("windows-936-2000", &status);
  ASSERT_TRUE(U_SUCCESS(status));
  // Fallbacks and a "?" substitution set the reference converter's handling of unmappable
  // characters.
  ucnv_setFallback(icu, true);
  ucnv_setSubstString(icu, u"?", 1, &status);
  ASSERT_TRUE(U_SUCCESS(status));
  SubstituteEveryMissingCharacter(icu);

  // A fixed seed makes every run convert the same text and bytes.
  std::mt19937 random(54936);
  const std::u16string units =
      u"ab\u4e2d\u6587\u20ac\u00b7\u0e01\u200b\ufffd\U0001F600\xD800\xDC00";
  std::u16string text;
  ByteSet bytes;
  while (text.size() < 200000) {
    // One unit in eight is an arbitrary 16-bit value; the others come from the pool, so surrogate
    // halves mostly appear unpaired.
    text.push_back(random() % 8 == 0 ? static_cast<char16_t>(random())
                                     : units[random() % units.size()]);
    // Bytes are one third 'a' and otherwise 0x80 to 0xFF, so lead and trail bytes meet in valid
    // and invalid pairs.
    bytes.push_back(static_cast<std::uint8_t>(random() % 3 == 0 ? 'a' : 0x80 + random() % 128));
  }

  // Four bytes per unit leaves room for the output, which is then trimmed to the n bytes ICU
  // wrote.
  std::string expected(text.size() * 4, '\0');
  int32_t n = ucnv_fromUChars(icu, expected.data(), static_cast<int32_t>(expected.size()),
                              text.data(), static_cast<int32_t>(text.size()), &status);
  expected.resize(static_cast<std::size_t>(n));
  std::u16string expectedText(bytes.size(), u'\0');
  n = ucnv_toUChars(icu, expectedText.data(), static_cast<int32_t>(expectedText.size()),
                    reinterpret_cast<const char*>(bytes.data()), static_cast<int32_t>(bytes.size()),
                    &status);
  expectedText.resize(static_cast<std::size_t>(n));
  ucnv_close(icu);
  // ICU calls do nothing once status holds an error, so one check after both conversions covers
  // both.
  ASSERT_TRUE(U_SUCCESS(status));

  // The stream is asked under two names, "GBK" to encode and "x-gbk" to decode, and each must
  // match ICU.
  EXPECT_TRUE(Encode("GBK", text) == ByteSet(expected.begin(), expected.end()));
  EXPECT_TRUE(Decode("x-gbk", bytes) == expectedText);
}

// UTF-8 decodes well-formed text on its own and hands ill-formed stretches
// to ICU; the whole must read as ICU reads it: every character, and every
// lead byte followed by bytes around the edges of the valid ranges.
TEST_F(StreamTest, Utf8DecodesExactlyAsIcu) {
  ByteSet bytes = {'x'};
  // Encodes one code point by hand; for example U+20AC gives E2 82 AC.
  auto put = [&bytes](char32_t c) {
    if (c < 0x80) {
      bytes.push_back(static_cast<std::uint8_t>(c));
    } else if (c < 0x800) {
      bytes.insert(bytes.end(), {static_cast<std::uint8_t>(0xC0 | c >> 6),
                                 static_cast<std::uint8_t>(0x80 | (c & 0x3F))});
    } else if (c < 0x10000) {
      bytes.insert(bytes.end(), {static_cast<std::uint8_t>(0xE0 | c >> 12),
                                 static_cast<std::uint8_t>(0x80 | (c >> 6 & 0x3F)),
                                 static_cast<std::uint8_t>(0x80 | (c & 0x3F))});
    } else {
      bytes.insert(bytes.end(), {static_cast<std::uint8_t>(0xF0 | c >> 18),
                                 static_cast<std::uint8_t>(0x80 | (c >> 12 & 0x3F)),
                                 static_cast<std::uint8_t>(0x80 | (c >> 6 & 0x3F)),
                                 static_cast<std::uint8_t>(0x80 | (c & 0x3F))});
    }
  };
  // Every scalar value except the surrogates, so this first stretch is well-formed.
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c < 0xD800 || c > 0xDFFF)
      put(c);
  }
  // Bytes on both sides of the limits of ASCII, trail bytes and lead bytes.
  const std::uint8_t edges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0,
                                0xC1, 0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
  // Each byte from 0x80 to 0xFF is followed by one, two and three edge bytes, giving 128 times 20,
  // 400 and 8000 sequences.
  for (int lead = 0x80; lead <= 0xFF; ++lead) {
    for (std::uint8_t b1 : edges) {
      bytes.insert(bytes.end(), {static_cast<std::uint8_t>(lead), b1});
      for (std::uint8_t b2 : edges) {
        bytes.insert(bytes.end(), {static_cast<std::uint8_t>(lead), b1, b2});
        for (std::uint8_t b3 : edges)
          bytes.insert(bytes.end(), {static_cast<std::uint8_t>(lead), b1, b2, b3});
      }
    }
  }
  bytes.push_back(0xE4);  // cut short at the end
  bytes.push_back(0xB8);

  UErrorCode status = U_ZERO_ERROR;
  UConverter* icu = ucnv_open("UTF-8", &status);
  ASSERT_TRUE(U_SUCCESS(status));
  ucnv_setFallback(icu, true);
  ucnv_setSubstString(icu, u"?", 1, &status);
  // UTF-8 never yields more UTF-16 units than it has bytes, so one unit per byte is room enough.
  std::u16string expected(bytes.size(), u'\0');
  int32_t n = ucnv_toUChars(icu, expected.data(), static_cast<int32_t>(expected.size()),
                            reinterpret_cast<const char*>(bytes.data()),
                            static_cast<int32_t>(bytes.size()), &status);
  expected.resize(static_cast<std::size_t>(n));
  ucnv_close(icu);
  ASSERT_TRUE(U_SUCCESS(status));

  // The whole buffer mixes the well-formed stretch with the ill-formed one, so the hand-off
  // between them is covered.
  EXPECT_TRUE(Decode("utf-8", bytes) == expected);
}

}  // namespace
