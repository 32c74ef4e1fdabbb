/*
 * Converts between GBK (code page 936), UTF-8 and UTF-16 through the platform's
 * MultiByteToWideChar and WideCharToMultiByte, with no tables of its own. ToWide decodes in one
 * call into a buffer as long as the input. FromWide asks for the byte count first, then encodes
 * into exactly that much. Every public function is a thin pairing of these two with a code page
 * and flags.
 */
#include "platform/codepage/CodePage.h"

#include <windows.h>

#include "platform/codepage/Utf16Bytes.h"

namespace vantrel {

namespace {

constexpr UINT kGbk = 936;

std::u16string_view UpToNul(std::u16string_view wide) {
  std::size_t nul = wide.find(u'\0');
  return nul == std::u16string_view::npos ? wide : wide.substr(0, nul);
}

std::u16string ToWide(UINT codePage, std::string_view text) {
  std::u16string out;
  if (text.empty())
    return out;
  const int size = static_cast<int>(text.size());
  // A byte becomes at most one UTF-16 unit in either code page.
  out.resize(text.size());
  int n = MultiByteToWideChar(codePage, 0, text.data(), size, reinterpret_cast<LPWSTR>(out.data()),
                              size);
  // A failed conversion returns 0, so the result is empty rather than a buffer of zero units.
  out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return out;
}

std::string FromWide(UINT codePage, DWORD flags, std::u16string_view wide) {
  wide = UpToNul(wide);
  std::string out;
  if (wide.empty())
    return out;
  auto from = reinterpret_cast<LPCWSTR>(wide.data());
  const int size = static_cast<int>(wide.size());
  // With no buffer, this call only measures: it returns the byte count the second call will need.
  int n = WideCharToMultiByte(codePage, flags, from, size, nullptr, 0, nullptr, nullptr);
  if (n <= 0)
    return out;
  out.resize(static_cast<std::size_t>(n));
  n = WideCharToMultiByte(codePage, flags, from, size, out.data(), n, nullptr, nullptr);
  // If the measured second call still fails, the result is empty, never partly filled.
  out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return out;
}

}  // namespace

std::u16string GbkToWide(std::string_view text) {
  return ToWide(kGbk, text);
}

TextValue WideToGbk(std::u16string_view wide) {
  return FromWide(kGbk, 0, wide);
}

ByteSet GbkToUtf16(const TextValue& text) {
  return Utf16LeBytes(GbkToWide(text));
}

TextValue Utf16ToGbk(const ByteSet& wide) {
  std::u16string chars = Utf16LeChars(wide);
  return FromWide(kGbk, WC_COMPOSITECHECK, chars);
}

TextValue GbkFromUtf8(std::string_view utf8) {
  return WideToGbk(ToWide(CP_UTF8, utf8));
}

std::string Utf8FromGbk(std::string_view text) {
  return FromWide(CP_UTF8, 0, GbkToWide(text));
}

}  // namespace vantrel
