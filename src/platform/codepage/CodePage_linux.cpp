#include "platform/codepage/CodePage.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <cstring>
#include <memory>

#include "platform/codepage/GbkTable_linux.h"
#include "platform/codepage/Utf16Bytes.h"

namespace vantrel {

namespace {

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};

// ICU converters are not thread-safe; each thread keeps its own. Used only
// if the tables could not be built.
UConverter* Gbk() {
  thread_local std::unique_ptr<UConverter, ConverterCloser> converter(OpenGbkConverter());
  return converter.get();
}

std::u16string_view UpToNul(std::u16string_view wide) {
  std::size_t nul = wide.find(u'\0');
  return nul == std::u16string_view::npos ? wide : wide.substr(0, nul);
}

void AppendCodePoint(std::u16string& out, UChar32 c) {
  if (U_IS_BMP(c)) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    out.push_back(U16_LEAD(c));
    out.push_back(U16_TRAIL(c));
  }
}

// The platform's composite check: a base character followed by a combining
// mark becomes the precomposed character where there is one, so e + U+0301
// finds GBK's é. Only such pairs compose; nothing else is normalised.
void ComposeMarks(std::u16string& wide) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
  if (U_FAILURE(status))
    return;
  const auto size = static_cast<int32_t>(wide.size());
  // The span ends at a boundary before the first character that might
  // compose; almost every text has none.
  const int32_t from = unorm2_spanQuickCheckYes(nfc, wide.data(), size, &status);
  if (U_FAILURE(status) || from >= size)
    return;
  std::u16string out(wide, 0, static_cast<std::size_t>(from));
  std::size_t baseAt = std::u16string::npos;  // in `out`: the character a mark may join
  UChar32 base = 0;
  for (int32_t i = from; i < size;) {
    UChar32 c;
    U16_NEXT(wide.data(), i, size, c);
    UChar32 composed = -1;
    if (baseAt != std::u16string::npos && u_getCombiningClass(c) != 0)
      composed = unorm2_composePair(nfc, base, c);
    if (composed >= 0) {
      out.resize(baseAt);
      c = composed;
    } else {
      baseAt = out.size();
    }
    base = c;
    AppendCodePoint(out, c);
  }
  wide = std::move(out);
}

}  // namespace

std::u16string GbkToWide(std::string_view text) {
  std::u16string out;
  if (text.empty())
    return out;
  if (GbkTablesReady()) {
    out.reserve(text.size());
    AppendGbkAsUtf16(text, out);
    return out;
  }
  UConverter* c = Gbk();
  if (c == nullptr)
    return out;
  out.resize(text.size() + 1);
  UErrorCode status = U_ZERO_ERROR;
  ucnv_reset(c);
  int32_t n = ucnv_toUChars(c, out.data(), static_cast<int32_t>(out.size()), text.data(),
                            static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status))
    return std::u16string();
  out.resize(static_cast<std::size_t>(n));
  return out;
}

TextValue WideToGbk(std::u16string_view wide) {
  TextValue out;
  if (wide.empty())
    return out;
  if (GbkTablesReady()) {
    // Only a NUL character gives a 0 byte: the text ends at the first one,
    // found in the result rather than by a pass of its own.
    out.reserve(wide.size() * 2);
    AppendUtf16AsGbk(wide, out);
    if (const void* nul = std::memchr(out.data(), 0, out.size()))
      out.resize(static_cast<std::size_t>(static_cast<const char*>(nul) - out.data()));
    return out;
  }
  wide = UpToNul(wide);
  if (wide.empty())
    return out;
  UConverter* c = Gbk();
  if (c == nullptr)
    return out;
  out.resize(wide.size() * 2 + 2);
  UErrorCode status = U_ZERO_ERROR;
  ucnv_reset(c);
  int32_t n = ucnv_fromUChars(c, out.data(), static_cast<int32_t>(out.size()), wide.data(),
                              static_cast<int32_t>(wide.size()), &status);
  if (U_FAILURE(status))
    return TextValue();
  out.resize(static_cast<std::size_t>(n));
  // A TextValue holds no NUL; a mapping to 0x00 cannot come from a non-NUL.
  return out;
}

ByteSet GbkToUtf16(const TextValue& text) {
  return Utf16LeBytes(GbkToWide(text));
}

TextValue Utf16ToGbk(const ByteSet& wide) {
  std::u16string chars = Utf16LeChars(wide);
  ComposeMarks(chars);
  return WideToGbk(chars);
}

TextValue GbkFromUtf8(std::string_view utf8) {
  std::u16string wide;
  wide.resize(utf8.size() + 1);
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = 0;
  u_strFromUTF8WithSub(wide.data(), static_cast<int32_t>(wide.size()), &n, utf8.data(),
                       static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status))
    return TextValue();
  wide.resize(static_cast<std::size_t>(n));
  return WideToGbk(wide);
}

std::string Utf8FromGbk(std::string_view text) {
  std::u16string wide = GbkToWide(text);
  std::string out;
  out.resize(wide.size() * 3 + 1);
  UErrorCode status = U_ZERO_ERROR;
  int32_t n = 0;
  u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &n, wide.data(),
                     static_cast<int32_t>(wide.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status))
    return std::string();
  out.resize(static_cast<std::size_t>(n));
  return out;
}

}  // namespace vantrel
