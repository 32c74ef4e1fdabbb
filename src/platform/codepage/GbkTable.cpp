#include "platform/codepage/GbkTable.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/codepage/Ascii.h"
#include "platform/codepage/IcuSubstitute.h"

namespace vantrel {

namespace {

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// In Tables::pair: the unit stands for both bytes, not just the first.
constexpr std::uint32_t kTakesTwo = 1u << 16;
// What ICU writes for one UTF-16 unit: `length` (0 to 2) bytes.
struct Bytes {
  char bytes[2];
  std::uint8_t length;
};

struct Tables {
  // What a byte gives on its own (a lead byte: at the end of the text).
  std::array<char16_t, 256> single{};
  // Indexed by byte << 8 | next byte: the unit the first byte starts.
  std::vector<std::uint32_t> pair = std::vector<std::uint32_t>(65536);
  // Indexed by UTF-16 unit; a lead surrogate as it is without its trail.
  std::vector<Bytes> encode = std::vector<Bytes>(65536);
};

bool IsLeadSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool IsTrailSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

struct Decoded {
  char16_t units[8];
  std::int32_t offsets[8];  // index of the byte each unit's sequence began at
  int count = 0;
};

bool DecodeWithIcu(UConverter* c, const char* bytes, int size, Decoded& d) {
  ucnv_resetToUnicode(c);
  UErrorCode status = U_ZERO_ERROR;
  char16_t* target = d.units;
  ucnv_toUnicode(c, &target, d.units + 8, &bytes, bytes + size, d.offsets, true, &status);
  d.count = static_cast<int>(target - d.units);
  return U_SUCCESS(status);
}

// The bytes ICU writes for `units`, into out[8]; -1 on failure.
int EncodeWithIcu(UConverter* c, const char16_t* units, int size, char* out) {
  ucnv_resetFromUnicode(c);
  UErrorCode status = U_ZERO_ERROR;
  char* target = out;
  ucnv_fromUnicode(c, &target, out + 8, &units, units + size, nullptr, true, &status);
  return U_SUCCESS(status) ? static_cast<int>(target - out) : -1;
}

bool BuildDecoding(UConverter* c, Tables& t) {
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    Decoded d;
    if (!DecodeWithIcu(c, &byte, 1, d) || d.count != 1 || (b < 0x80 && d.units[0] != b))
      return false;
    t.single[b] = d.units[0];
  }
  for (int b0 = 0; b0 < 256; ++b0) {
    for (int b1 = 0; b1 < 256; ++b1) {
      const char bytes[2] = {static_cast<char>(b0), static_cast<char>(b1)};
      Decoded d;
      if (!DecodeWithIcu(c, bytes, 2, d) || d.count == 0 || d.offsets[0] != 0)
        return false;
      std::uint32_t& entry = t.pair[static_cast<std::size_t>(b0 << 8 | b1)];
      if (d.count == 1) {
        entry = d.units[0] | kTakesTwo;
      } else if (d.count == 2 && d.offsets[1] == 1 && d.units[1] == t.single[b1]) {
        // The first byte stood alone, and the second read as it does
        // alone, so the decoder can go on from it.
        entry = d.units[0];
      } else {
        return false;
      }
      if (b0 < 0x80 && entry != static_cast<std::uint32_t>(b0))
        return false;  // the ASCII fast path would be wrong
    }
  }
  return true;
}

bool BuildEncoding(UConverter* c, Tables& t) {
  for (std::uint32_t u = 0; u < 0x10000; ++u) {
    const char16_t unit = static_cast<char16_t>(u);
    char out[8] = {};
    int n = EncodeWithIcu(c, &unit, 1, out);
    if (n < 0 || n > 2)
      return false;
    if (u < 0x80 && (n != 1 || out[0] != static_cast<char>(u)))
      return false;  // the ASCII fast path would be wrong
    t.encode[u] = Bytes{{out[0], out[1]}, static_cast<std::uint8_t>(n)};
  }
  // A lead surrogate without its trail must read as it does alone: the
  // encoder goes on from the next unit.
  for (char16_t lead = 0xD800; lead <= 0xDBFF; ++lead) {
    const char16_t units[2] = {lead, u'A'};
    char out[8];
    int n = EncodeWithIcu(c, units, 2, out);
    const Bytes& alone = t.encode[lead];
    std::string expected(alone.bytes, alone.length);
    expected.push_back('A');
    if (n < 0 || std::string(out, static_cast<std::size_t>(n)) != expected)
      return false;
  }
  return true;
}

const Tables* Build() {
  Converter c(OpenGbkConverter());
  auto tables = std::make_unique<Tables>();
  if (!c || !BuildDecoding(c.get(), *tables) || !BuildEncoding(c.get(), *tables))
    return nullptr;
  return tables.release();  // lives as long as the program
}

const Tables* Get() {
  static const Tables* tables = Build();
  return tables;
}

// ICU converters are not thread-safe; each thread keeps its own.
UConverter* ThreadConverter() {
  thread_local Converter converter(OpenGbkConverter());
  return converter.get();
}

// Writes both bytes whatever the length: the caller leaves room for two.
char* Put(const Bytes& b, char* target) {
  std::memcpy(target, b.bytes, 2);
  return target + b.length;
}

}  // namespace

UConverter* OpenGbkConverter() {
  UErrorCode status = U_ZERO_ERROR;
  Converter c(ucnv_open("windows-936-2000", &status));
  if (U_FAILURE(status))
    return nullptr;
  ucnv_setFallback(c.get(), true);
  ucnv_setSubstChars(c.get(), "?", 1, &status);
  if (U_FAILURE(status))
    return nullptr;
  SubstituteEveryMissingCharacter(c.get());
  return c.release();
}

bool GbkTablesReady() {
  return Get() != nullptr;
}

void DecodeGbk(const char*& source, const char* end, char16_t*& target, char16_t* targetEnd) {
  const Tables& t = *Get();
  const char16_t* single = t.single.data();
  const std::uint32_t* pair = t.pair.data();
  const auto* s = reinterpret_cast<const std::uint8_t*>(source);
  const auto* e = reinterpret_cast<const std::uint8_t*>(end);
  char16_t* d = target;
  while (s < e && d < targetEnd) {
    std::uint8_t b = *s;
    if (b < 0x80) {
      std::size_t n = WidenAscii(
          s, static_cast<std::size_t>(std::min<std::ptrdiff_t>(e - s, targetEnd - d)), d);
      s += n;
      d += n;
      continue;
    }
    if (s + 1 == e) {
      *d++ = single[b];
      ++s;
      continue;
    }
    // Rows of bytes that start no pair hold the byte alone, taking one.
    std::uint32_t entry = pair[b << 8 | s[1]];
    *d++ = static_cast<char16_t>(entry);
    // A branch, not a conditional move: the next byte's address must not
    // wait for this lookup.
    if (!(entry & kTakesTwo)) [[unlikely]] {
      ++s;
      continue;
    }
    s += 2;
  }
  source = reinterpret_cast<const char*>(s);
  target = d;
}

void EncodeGbk(const char16_t*& source, const char16_t* end, char*& target, char* targetEnd) {
  const Bytes* encode = Get()->encode.data();
  const char16_t* s = source;
  char* d = target;
  while (s < end) {
    char16_t u = *s;
    if (u < 0x80) {
      std::size_t n = NarrowAscii(
          s, static_cast<std::size_t>(std::min<std::ptrdiff_t>(end - s, targetEnd - d)), d);
      if (n == 0)
        break;  // no room
      s += n;
      d += n;
      continue;
    }
    if (IsLeadSurrogate(u) && s + 1 < end && IsTrailSurrogate(s[1])) {
      if (targetEnd - d < 4)
        break;
      char out[8];
      UConverter* c = ThreadConverter();
      int n = c ? EncodeWithIcu(c, s, 2, out) : -1;
      if (n < 0 || n > 4)
        d = Put(encode[u], d);  // only if ICU fails after it built the tables
      else
        d = std::copy(out, out + n, d);
      s += 2;
      continue;
    }
    if (targetEnd - d < 2)
      break;
    d = Put(encode[u], d);
    ++s;
  }
  source = s;
  target = d;
}

namespace {

// Up to this many units a text is encoded straight into the result: the
// room it takes beyond what it fills is small.
constexpr std::size_t kEncodeInPlace = 4096;

template <typename Out>
void AppendGbk(std::u16string_view wide, Out& out) {
  const char16_t* source = wide.data();
  const char16_t* end = source + wide.size();
  if (wide.size() <= kEncodeInPlace) {
    const std::size_t old = out.size();
    out.resize(old + 2 * wide.size());
    char* start = reinterpret_cast<char*>(out.data());
    char* target = start + old;
    EncodeGbk(source, end, target, target + 2 * wide.size());
    out.resize(static_cast<std::size_t>(target - start));
    return;
  }
  char buffer[16 * 1024];
  while (source < end) {
    char* target = buffer;
    EncodeGbk(source, end, target, buffer + sizeof buffer);
    out.insert(out.end(), buffer, target);
  }
}

}  // namespace

void AppendGbkAsUtf16(std::string_view gbk, std::u16string& out) {
  char16_t buffer[8 * 1024];
  const char* source = gbk.data();
  const char* end = source + gbk.size();
  while (source < end) {
    char16_t* target = buffer;
    DecodeGbk(source, end, target, buffer + std::size(buffer));
    out.append(buffer, target);
  }
}

void AppendUtf16AsGbk(std::u16string_view wide, std::string& out) {
  AppendGbk(wide, out);
}

void AppendUtf16AsGbk(std::u16string_view wide, std::vector<std::uint8_t>& out) {
  AppendGbk(wide, out);
}

}  // namespace vantrel
