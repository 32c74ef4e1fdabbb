#include "platform/components/StreamCharset.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <optional>

#include "platform/codepage/GbkTable_linux.h"
#include "platform/codepage/IcuSubstitute_linux.h"
#include "platform/codepage/Utf8_linux.h"

namespace vantrel {

namespace {

struct ConverterClose {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterClose>;

struct Charset {
  std::string converterName;
  ByteSet byteOrderMark;
  // Code page 936, which the GBK tables convert as ICU does, only faster.
  bool gbk = false;
  // UTF-8, well-formed stretches of which decode without ICU.
  bool utf8 = false;
};

// ICU's converter for a code page the names shared by both systems map to;
// ICU's own aliases map some of those names differently.
const char* KnownConverter(const std::string& name) {
  switch (KnownCodePage(name)) {
    case 936:
      return "windows-936-2000";
    case 950:
      return "windows-950-2000";
    case 1200:
      return "UTF-16LE";
    case 1201:
      return "UTF-16BE";
    case 1252:
      return "windows-1252";
    case 65001:
      return "UTF-8";
    default:
      return nullptr;
  }
}

std::optional<Charset> ResolveCharset(std::u16string_view requested) {
  std::string name = CharsetKey(requested);
  if (name.empty())
    return std::nullopt;
  const char* converter = KnownConverter(name);
  UErrorCode status = U_ZERO_ERROR;
  for (const char* standard : {"IANA", "MIME"}) {
    if (converter != nullptr)
      break;
    status = U_ZERO_ERROR;
    converter = ucnv_getCanonicalName(name.c_str(), standard, &status);
    if (U_FAILURE(status))
      converter = nullptr;
  }
  if (converter == nullptr)
    return std::nullopt;
  status = U_ZERO_ERROR;
  Converter probe(ucnv_open(converter, &status));
  if (U_FAILURE(status) || !probe)
    return std::nullopt;
  Charset charset{converter, {}};
  std::string canonical = ucnv_getName(probe.get(), &status);
  if (canonical == "UTF-8") {
    charset.byteOrderMark = {0xEF, 0xBB, 0xBF};
    charset.utf8 = true;
  }
  if (canonical == "UTF-16LE")
    charset.byteOrderMark = {0xFF, 0xFE};
  if (canonical == "UTF-16BE")
    charset.byteOrderMark = {0xFE, 0xFF};
  charset.gbk = canonical == "windows-936-2000";
  return charset;
}

Converter OpenConverter(const Charset& charset) {
  UErrorCode status = U_ZERO_ERROR;
  Converter c(ucnv_open(charset.converterName.c_str(), &status));
  if (U_FAILURE(status))
    return nullptr;
  ucnv_setFallback(c.get(), true);
  status = U_ZERO_ERROR;
  ucnv_setSubstString(c.get(), u"?", 1, &status);
  SubstituteEveryMissingCharacter(c.get());
  return c;
}

// Both directions convert in chunks, so no buffer is sized for the worst
// case: large texts then touch only the memory they fill.
constexpr std::size_t kChunk = 64 * 1024;

// Well-formed UTF-8 decodes directly; ICU judges only the ill-formed
// stretches. One ends before the next byte that can start a sequence,
// where ICU, which never takes such a byte into an ill-formed sequence,
// starts afresh too, so the result is ICU's for the whole text.
bool DecodeUtf8(const Charset& charset, const char* source, const char* end, std::u16string& out) {
  Converter c;
  char16_t buffer[kChunk];
  while (source < end) {
    char16_t* target = buffer;
    DecodeWellFormedUtf8(source, end, target, buffer + kChunk);
    out.append(buffer, target);
    if (source == end || buffer + kChunk - target < 2)
      continue;  // done, or the buffer is full
    const char* stop = source + 1;
    while (stop < end && !StartsUtf8Sequence(static_cast<unsigned char>(*stop))) ++stop;
    if (!c && !(c = OpenConverter(charset)))
      return false;
    ucnv_resetToUnicode(c.get());
    UErrorCode status = U_ZERO_ERROR;
    do {
      status = U_ZERO_ERROR;
      target = buffer;
      ucnv_toUnicode(c.get(), &target, buffer + kChunk, &source, stop, nullptr, true, &status);
      out.append(buffer, target);
    } while (status == U_BUFFER_OVERFLOW_ERROR);
    if (U_FAILURE(status))
      return false;
  }
  return true;
}

bool Decode(const Charset& charset, const std::uint8_t* data, std::size_t size,
            std::u16string& out) {
  const char* source = reinterpret_cast<const char*>(data);
  const char* end = source + size;
  if (charset.gbk && GbkTablesReady()) {
    out.clear();
    out.reserve(size);
    AppendGbkAsUtf16(std::string_view(source, size), out);
    return true;
  }
  if (charset.utf8) {
    out.clear();
    out.reserve(size);
    return DecodeUtf8(charset, source, end, out);
  }
  Converter c = OpenConverter(charset);
  if (!c)
    return false;
  out.clear();
  out.reserve(size / 2);
  char16_t buffer[kChunk];
  UErrorCode status = U_ZERO_ERROR;
  do {
    status = U_ZERO_ERROR;
    char16_t* target = buffer;
    ucnv_toUnicode(c.get(), &target, buffer + kChunk, &source, end, nullptr, true, &status);
    out.append(buffer, target);
  } while (status == U_BUFFER_OVERFLOW_ERROR);
  return U_SUCCESS(status);
}

// Appends the text in `charset` to `out`.
bool Encode(const Charset& charset, std::u16string_view text, ByteSet& out) {
  if (charset.gbk && GbkTablesReady()) {
    // At most two bytes a unit: room reserved once, not regrown and copied.
    const std::size_t most = out.size() + 2 * text.size();
    if (most > out.capacity())
      out.reserve(std::max(most, 2 * out.capacity()));
    AppendUtf16AsGbk(text, out);
    return true;
  }
  Converter c = OpenConverter(charset);
  if (!c)
    return false;
  char buffer[kChunk];
  const char16_t* source = text.data();
  const char16_t* end = source + text.size();
  UErrorCode status = U_ZERO_ERROR;
  do {
    status = U_ZERO_ERROR;
    char* target = buffer;
    ucnv_fromUnicode(c.get(), &target, buffer + kChunk, &source, end, nullptr, true, &status);
    out.insert(out.end(), buffer, target);
  } while (status == U_BUFFER_OVERFLOW_ERROR);
  return U_SUCCESS(status);
}

class IcuCharset : public StreamCharset {
 public:
  explicit IcuCharset(Charset charset) : charset_(std::move(charset)) {}
  const ByteSet& ByteOrderMark() const override { return charset_.byteOrderMark; }
  bool Decode(const std::uint8_t* data, std::size_t size, std::u16string& out) const override {
    return vantrel::Decode(charset_, data, size, out);
  }
  bool Encode(std::u16string_view text, ByteSet& out) const override {
    return vantrel::Encode(charset_, text, out);
  }

 private:
  Charset charset_;
};

}  // namespace

std::shared_ptr<const StreamCharset> ResolveStreamCharset(std::u16string_view name) {
  std::optional<Charset> charset = ResolveCharset(name);
  if (!charset)
    return nullptr;
  return std::make_shared<IcuCharset>(std::move(*charset));
}

std::shared_ptr<Dispatch> CreateSystemStream() {
  return nullptr;
}

}  // namespace vantrel
