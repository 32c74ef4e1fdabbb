// The GBK tables against ICU itself, configured as the program configures
// it: every byte, every two-byte sequence, every UTF-16 unit and every
// supplementary character, alone and in context.
#include "platform/codepage/GbkTable_linux.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <memory>
#include <random>
#include <string>

#include "platform/codepage/CodePage.h"
#include "platform/codepage/IcuSubstitute_linux.h"

using namespace vantrel;

namespace {

using namespace std::string_literals;

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

class GbkTableTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(GbkTablesReady());  // else every check below would test nothing
    UErrorCode status = U_ZERO_ERROR;
    icu_.reset(ucnv_open("windows-936-2000", &status));
    ASSERT_TRUE(U_SUCCESS(status));
    ucnv_setFallback(icu_.get(), true);
    ucnv_setSubstChars(icu_.get(), "?", 1, &status);
    ASSERT_TRUE(U_SUCCESS(status));
    SubstituteEveryMissingCharacter(icu_.get());
  }

  std::u16string IcuDecode(const std::string& bytes) {
    std::u16string out(bytes.size() + 1, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    ucnv_reset(icu_.get());
    int32_t n = ucnv_toUChars(icu_.get(), out.data(), static_cast<int32_t>(out.size()),
                              bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    EXPECT_TRUE(U_SUCCESS(status));
    out.resize(static_cast<std::size_t>(n));
    return out;
  }

  std::string IcuEncode(const std::u16string& wide) {
    std::string out(wide.size() * 4 + 4, '\0');
    UErrorCode status = U_ZERO_ERROR;
    ucnv_reset(icu_.get());
    int32_t n = ucnv_fromUChars(icu_.get(), out.data(), static_cast<int32_t>(out.size()),
                                wide.data(), static_cast<int32_t>(wide.size()), &status);
    EXPECT_TRUE(U_SUCCESS(status));
    out.resize(static_cast<std::size_t>(n));
    return out;
  }

  // The tables, through a target of `room` units at a time.
  static std::u16string Decode(const std::string& bytes, std::size_t room = 0) {
    std::u16string out(bytes.size(), u'\0');
    const char* source = bytes.data();
    const char* end = source + bytes.size();
    char16_t* target = out.data();
    while (source < end) {
      char16_t* limit = room == 0 ? out.data() + out.size() : target + room;
      DecodeGbk(source, end, target, limit);
    }
    out.resize(static_cast<std::size_t>(target - out.data()));
    return out;
  }

  static std::string Encode(const std::u16string& wide, std::size_t room = 0) {
    std::string out(wide.size() * 2, '\0');
    const char16_t* source = wide.data();
    const char16_t* end = source + wide.size();
    char* target = out.data();
    while (source < end) {
      char* limit = room == 0 ? out.data() + out.size() : target + room;
      EncodeGbk(source, end, target, limit);
    }
    out.resize(static_cast<std::size_t>(target - out.data()));
    return out;
  }

  std::unique_ptr<UConverter, ConverterCloser> icu_;
};

std::string Hex(const std::string& bytes) {
  std::string out;
  char buffer[4];
  for (unsigned char b : bytes) {
    std::snprintf(buffer, sizeof buffer, "%02X ", b);
    out += buffer;
  }
  return out;
}

// A lead byte followed by an invalid byte may take that byte or leave it to
// start the next character; the bytes after a pair show which.
TEST_F(GbkTableTest, EveryByteAndPairDecodesAsIcuDoes) {
  int mismatches = 0;
  for (int b0 = 0; b0 < 256; ++b0) {
    const std::string one(1, static_cast<char>(b0));
    EXPECT_EQ(Decode(one), IcuDecode(one)) << Hex(one);
    for (int b1 = 0; b1 < 256; ++b1) {
      for (char after : {'\0', 'A', '\x81', '\xA1', '\xFF'}) {
        std::string bytes = {static_cast<char>(b0), static_cast<char>(b1)};
        if (after != '\0')
          bytes.push_back(after);
        if (Decode(bytes) != IcuDecode(bytes)) {
          ADD_FAILURE() << "decoding " << Hex(bytes);
          if (++mismatches == 5)
            return;
        }
      }
    }
  }
}

TEST_F(GbkTableTest, EveryUnitEncodesAsIcuDoesAloneAndBetweenOthers) {
  int mismatches = 0;
  for (std::uint32_t u = 0; u < 0x10000; ++u) {
    const char16_t unit = static_cast<char16_t>(u);
    for (const std::u16string& wide :
         {std::u16string(1, unit), u"a" + std::u16string(1, unit) + u"\u4E2D",
          std::u16string(1, unit) + u"\xDC00", std::u16string(1, unit) + u"\xD800"}) {
      if (Encode(wide) != IcuEncode(wide)) {
        ADD_FAILURE() << "encoding U+" << std::hex << u << " in a text of " << wide.size();
        if (++mismatches == 5)
          return;
      }
    }
  }
}

TEST_F(GbkTableTest, EverySupplementaryCharacterEncodesAsIcuDoes) {
  std::u16string wide;
  for (char32_t c = 0x10000; c <= 0x10FFFF; ++c) {
    wide.push_back(static_cast<char16_t>(0xD7C0 + (c >> 10)));
    wide.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
    wide.push_back(u'x');  // a character ICU drops would leave no trace without it
  }
  EXPECT_TRUE(Encode(wide) == IcuEncode(wide));
}

// Random texts of the bytes and units where decoders go wrong, converted
// whole and through small targets, as a stream converts in chunks; every
// other text has runs of ASCII long enough for the block-wise copies to
// start and stop anywhere in them.
TEST_F(GbkTableTest, MixedTextsMatchIcuWholeAndInPieces) {
  std::mt19937 random(936);
  const std::string bytes = "A\x00\x1A\x7F\x80\x81\x82\xA1\xA2\xB0\xD6\xFE\xFF\x40\x7E\x30"s;
  const std::u16string units =
      u"a\u00B7\u00E0\u20AC\u4E2D\u0E01\u200B\uFEFF\uE000\uFFFD\uFFFF\xD83D\xDE00\xDBFF\xDC00";
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    std::u16string wide;
    std::size_t length = random() % 40;
    for (std::size_t i = 0; i < length; ++i) {
      text.push_back(random() % 3 == 0 ? static_cast<char>(random())
                                       : bytes[random() % bytes.size()]);
      wide.push_back(random() % 4 == 0 ? static_cast<char16_t>(random())
                                       : units[random() % units.size()]);
      if (round % 2 == 1 && random() % 4 == 0) {
        const std::size_t run = random() % 40;
        text.append(run, 'q');
        wide.append(run, u'q');
      }
    }
    const std::u16string decoded = IcuDecode(text);
    ASSERT_EQ(Decode(text), decoded) << Hex(text);
    ASSERT_EQ(Decode(text, 1), decoded) << Hex(text);
    ASSERT_EQ(Decode(text, 3), decoded) << Hex(text);
    const std::string encoded = IcuEncode(wide);
    ASSERT_EQ(Encode(wide), encoded) << round;
    ASSERT_EQ(Encode(wide, 4), encoded) << round;
    ASSERT_EQ(Encode(wide, 5), encoded) << round;
  }
}

TEST_F(GbkTableTest, ProgramConversionsUseTheSameResults) {
  const std::string text = "\x80\xB2\xE9\x81\x30\xFF\xA1";
  EXPECT_EQ(GbkToWide(text), IcuDecode(text));
  const std::u16string wide = u"\u20AC\u67E5\u0E01\xD800\U0001F600\u2015";
  EXPECT_EQ(WideToGbk(wide), IcuEncode(wide));
  EXPECT_EQ(WideToGbk(wide), "\x80\xB2\xE9???\xA8\x44");
}

}  // namespace
