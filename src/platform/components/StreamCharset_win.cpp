/*
 * Resolves a charset name to a Windows code page and wraps it in CodePageCharset, which converts
 * texts and bytes in that code page. A name is looked up first in the table shared with Linux,
 * then in the platform's charset database. UTF-16 in either byte order is converted here by hand;
 * every other code page goes through MultiByteToWideChar and WideCharToMultiByte. The byte order
 * mark is fixed once, in the constructor. CreateSystemStream hands out the platform's own stream
 * component.
 */
#include "platform/components/StreamCharset.h"

#include <windows.h>
// After windows.h, which it needs.
#include <mlang.h>

#include "platform/com/ComPtr_win.h"
#include "platform/com/SystemDispatch_win.h"

namespace vantrel {

namespace {

// These are the numbers KnownCodePage gives for UTF-16 little- and big-endian. Decode and Encode
// convert them by hand instead of through the conversion calls, and ResolveStreamCharset exempts
// them from IsValidCodePage.
constexpr UINT kUtf16Le = 1200;
constexpr UINT kUtf16Be = 1201;

// mingw-w64 declares this interface's identity, but no library of it holds it.
constexpr IID kMultiLanguage2 = {
    0xDCCFC164, 0x2B38, 0x11D2, {0xB7, 0xEC, 0x00, 0xC0, 0x4F, 0x8F, 0x5D, 0x9A}};

// The platform's charset database, as the system's own stream asks it.
UINT DatabaseCodePage(std::u16string_view name) {
  // Returns 0 on any failure, whether the component cannot be created or the name is unknown;
  // ResolveStreamCharset then gives that 0 to IsValidCodePage.
  ComPtr<IMultiLanguage2> languages;
  if (FAILED(CoCreateInstance(CLSID_CMultiLanguage, nullptr, CLSCTX_INPROC_SERVER, kMultiLanguage2,
                              languages.PutVoid()))) {
    return 0;
  }
  // The database gets the name as the caller wrote it, not the lower-cased key.
  Bstr text(name);
  MIMECSETINFO info{};
  if (FAILED(languages->GetCharsetInfo(text.Get(), &info)))
    return 0;
  return info.uiInternetEncoding;
}

class CodePageCharset : public StreamCharset {
 public:
  explicit CodePageCharset(UINT codePage) : codePage_(codePage) {
    if (codePage == CP_UTF8)
      mark_ = {0xEF, 0xBB, 0xBF};
    else if (codePage == kUtf16Le)
      mark_ = {0xFF, 0xFE};
    else if (codePage == kUtf16Be)
      mark_ = {0xFE, 0xFF};
  }

  const ByteSet& ByteOrderMark() const override { return mark_; }

  bool Decode(const std::uint8_t* data, std::size_t size, std::u16string& out) const override {
    out.clear();
    if (codePage_ == kUtf16Le || codePage_ == kUtf16Be) {
      // The index of the high byte in each pair: 1 when the low byte comes first. For example,
      // little-endian bytes 41 00 give data[1] << 8 | data[0] = 0x0041.
      const int high = codePage_ == kUtf16Le ? 1 : 0;
      out.reserve(size / 2 + 1);
      // The bound i + 1 < size stops before an odd last byte, which the next step handles.
      for (std::size_t i = 0; i + 1 < size; i += 2)
        out.push_back(static_cast<char16_t>(data[i + high] << 8 | data[i + 1 - high]));
      if (size % 2 != 0)
        out.push_back(u'\uFFFD');  // half a character
      return true;
    }
    // An empty input returns at once, since the conversion call treats a zero length as an error.
    if (size == 0)
      return true;
    // A byte becomes at most one UTF-16 unit in the code pages of bytes.
    out.resize(size);
    auto from = reinterpret_cast<LPCCH>(data);
    int n = MultiByteToWideChar(codePage_, 0, from, static_cast<int>(size),
                                reinterpret_cast<LPWSTR>(out.data()), static_cast<int>(size));
    // A failed conversion leaves `out` empty and reports false.
    out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return n > 0;
  }

  bool Encode(std::u16string_view text, ByteSet& out) const override {
    if (codePage_ == kUtf16Le || codePage_ == kUtf16Be) {
      const bool little = codePage_ == kUtf16Le;
      // Encode appends to `out` and writes each unit as it is, surrogates included. For example,
      // U+00E9 gives E9 00 little-endian and 00 E9 big-endian.
      out.reserve(out.size() + text.size() * 2);
      for (char16_t c : text) {
        const auto low = static_cast<std::uint8_t>(c & 0xFF),
                   high = static_cast<std::uint8_t>(c >> 8);
        out.push_back(little ? low : high);
        out.push_back(little ? high : low);
      }
      return true;
    }
    // The conversion call would report a zero length as failure, so empty text returns true here.
    if (text.empty())
      return true;
    auto from = reinterpret_cast<LPCWCH>(text.data());
    const int size = static_cast<int>(text.size());
    // The first call, with no buffer, measures the bytes needed. The second writes them in place
    // after the existing content, starting at `at`.
    int n = WideCharToMultiByte(codePage_, 0, from, size, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
      return false;
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(n));
    n = WideCharToMultiByte(codePage_, 0, from, size, reinterpret_cast<LPSTR>(out.data() + at), n,
                            nullptr, nullptr);
    // If the second call fails, `out` is trimmed back to the size it had on entry.
    out.resize(at + (n > 0 ? static_cast<std::size_t>(n) : 0));
    return n > 0;
  }

 private:
  UINT codePage_;
  // Stays empty for every code page but the three Unicode ones.
  ByteSet mark_;
};

}  // namespace

// The key only screens the characters and selects the shared table. An unknown name goes to the
// database, and a code page the system cannot convert gives null.
std::shared_ptr<const StreamCharset> ResolveStreamCharset(std::u16string_view name) {
  std::string key = CharsetKey(name);
  if (key.empty())
    return nullptr;
  UINT codePage = KnownCodePage(key);
  if (codePage == 0)
    codePage = DatabaseCodePage(name);
  if (codePage != kUtf16Le && codePage != kUtf16Be && !IsValidCodePage(codePage))
    return nullptr;
  return std::make_shared<CodePageCharset>(codePage);
}

// Probed by a member, since Wine 8 creates the system's stream but its
// dispatch fails.
std::shared_ptr<Dispatch> CreateSystemStream() {
  return CreateSystemComponent(u"Adodb.Stream", u"ReadText");
}

}  // namespace vantrel
