#include "platform/codepage/GbkTable_linux.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/codepage/Ascii_linux.h"
#include "platform/codepage/IcuSubstitute_linux.h"

namespace vantrel {

namespace {

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// In Tables::pair: the unit stands for both bytes, not just the first.
constexpr std::uint32_t kTakesTwo = 1u << 16;
// What ICU writes for one UTF-16 unit: `length` (0 to 2) bytes. Four bytes
// in all, so that a lookup is one scaled load.
struct Bytes {
  char bytes[2];
  std::uint8_t length;
  std::uint8_t unused = 0;
};

struct Tables {
  // What a byte gives on its own (a lead byte: at the end of the text).
  std::array<char16_t, 256> single{};
  // Indexed by PairIndex: the unit the first byte starts.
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

// The two bytes as one little-endian number: on most machines a single load.
std::uint32_t PairIndex(const std::uint8_t* bytes) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint16_t both;
    std::memcpy(&both, bytes, 2);
    return both;
  }
  return static_cast<std::uint32_t>(bytes[0] | bytes[1] << 8);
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
      std::uint32_t& entry = t.pair[static_cast<std::size_t>(b0 | b1 << 8)];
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
    if (u != 0 && std::memchr(out, 0, static_cast<std::size_t>(n)) != nullptr)
      return false;  // a text would end early: only NUL may give a 0 byte
    t.encode[u] = Bytes{{out[0], out[1]}, static_cast<std::uint8_t>(n), 0};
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
  const std::uint32_t* pair = t.pair.data();
  const auto* s = reinterpret_cast<const std::uint8_t*>(source);
  const auto* e = reinterpret_cast<const std::uint8_t*>(end);
  char16_t* d = target;
  for (;;) {
    // A step writes one unit and reads one or two bytes, so this many steps
    // fit both the room and the source with its next byte readable: the
    // steps need no other bound.
    const auto steps = std::min<std::ptrdiff_t>(targetEnd - d, (e - s - 1) / 2);
    if (steps <= 0)
      break;
    char16_t* stop = d + steps;
    while (d < stop) {
      const std::uint32_t index = PairIndex(s);
      if (!(index & 0x80)) {  // the first byte is ASCII
        std::size_t n = WidenAscii(s, static_cast<std::size_t>(stop - d), d);
        s += n;
        d += n;
        continue;
      }
      // Rows of bytes that start no pair hold the byte alone, taking one.
      std::uint32_t entry = pair[index];
      *d++ = static_cast<char16_t>(entry);
      // A branch, not a conditional move: the next byte's address must not
      // wait for this lookup.
      if (entry & kTakesTwo) [[likely]]
        s += 2;
      else
        ++s;
    }
  }
  // The last bytes, each step bounded on its own.
  while (s < e && d < targetEnd) {
    std::uint8_t b = *s;
    if (s + 1 == e) {
      *d++ = t.single[b];
      ++s;
      continue;
    }
    std::uint32_t entry = pair[PairIndex(s)];
    *d++ = static_cast<char16_t>(entry);
    s += (entry & kTakesTwo) ? 2 : 1;
  }
  source = reinterpret_cast<const char*>(s);
  target = d;
}

namespace {

// A surrogate pair through ICU, into at least four bytes of room.
char* EncodePair(const Bytes* encode, const char16_t* s, char* d) {
  char out[8];
  UConverter* c = ThreadConverter();
  int n = c ? EncodeWithIcu(c, s, 2, out) : -1;
  if (n < 0 || n > 4)
    return Put(encode[s[0]], d);  // only if ICU fails after it built the tables
  return std::copy(out, out + n, d);
}

bool StartsPair(const char16_t* s, const char16_t* end) {
  return IsLeadSurrogate(s[0]) && s + 1 < end && IsTrailSurrogate(s[1]);
}

}  // namespace

void EncodeGbk(const char16_t*& source, const char16_t* end, char*& target, char* targetEnd) {
  const Bytes* encode = Get()->encode.data();
  const char16_t* s = source;
  char* d = target;
  for (;;) {
    // Two bytes a unit: this many units fit the room without a check, a
    // surrogate pair (four bytes for two units) included unless it starts
    // at the last of them.
    const auto units = std::min<std::ptrdiff_t>(end - s, (targetEnd - d) / 2);
    if (units <= 1)
      break;
    const char16_t* stop = s + units - 1;
    while (s < stop) {
      char16_t u = *s;
      if (u < 0x80) {
        std::size_t n = NarrowAscii(s, static_cast<std::size_t>(stop - s), d);
        s += n;
        d += n;
        continue;
      }
      if (IsLeadSurrogate(u) && StartsPair(s, end)) [[unlikely]] {
        d = EncodePair(encode, s, d);
        s += 2;
        continue;
      }
      d = Put(encode[u], d);
      ++s;
    }
  }
  // The last units, each bounded on its own.
  while (s < end) {
    if (StartsPair(s, end)) {
      if (targetEnd - d < 4)
        break;
      d = EncodePair(encode, s, d);
      s += 2;
      continue;
    }
    if (targetEnd - d < 2)
      break;
    d = Put(encode[*s], d);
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
