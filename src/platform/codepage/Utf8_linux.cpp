/*
 * Decodes UTF-8 to UTF-16 without a converter, taking only well-formed sequences. Each lead-byte
 * range checks its length and continuation bytes before writing anything, so a stop leaves both
 * pointers at a sequence boundary for a general converter to continue from.
 */
#include "platform/codepage/Utf8_linux.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/codepage/Ascii_linux.h"

namespace vantrel {

namespace {

bool IsContinuation(std::uint8_t b) {
  return (b & 0xC0) == 0x80;
}

}  // namespace

void DecodeWellFormedUtf8(const char*& source, const char* end, char16_t*& target,
                          char16_t* targetEnd) {
  const auto* s = reinterpret_cast<const std::uint8_t*>(source);
  const auto* e = reinterpret_cast<const std::uint8_t*>(end);
  char16_t* d = target;
  while (s < e && d < targetEnd) {
    const std::uint8_t b = *s;
    if (b < 0x80) {
      // Bounded by both the bytes left and the room left, so n overruns neither.
      std::size_t n = WidenAscii(
          s, static_cast<std::size_t>(std::min<std::ptrdiff_t>(e - s, targetEnd - d)), d);
      s += n;
      d += n;
    } else if (b >= 0xC2 && b <= 0xDF) {
      if (e - s < 2 || !IsContinuation(s[1]))
        break;
      *d++ = static_cast<char16_t>((b & 0x1F) << 6 | (s[1] & 0x3F));
      s += 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      // E0 needs A0..BF next (no overlong form), ED 80..9F (no surrogate).
      const std::uint8_t low = b == 0xE0 ? 0xA0 : 0x80;
      const std::uint8_t high = b == 0xED ? 0x9F : 0xBF;
      if (e - s < 3 || s[1] < low || s[1] > high || !IsContinuation(s[2]))
        break;
      *d++ = static_cast<char16_t>((b & 0x0F) << 12 | (s[1] & 0x3F) << 6 | (s[2] & 0x3F));
      s += 3;
    } else if (b >= 0xF0 && b <= 0xF4) {
      // F0 needs 90..BF next (no overlong form), F4 80..8F (to U+10FFFF).
      const std::uint8_t low = b == 0xF0 ? 0x90 : 0x80;
      const std::uint8_t high = b == 0xF4 ? 0x8F : 0xBF;
      // A four-byte sequence writes two units; with only one unit of room it stops rather than
      // split the pair.
      if (e - s < 4 || targetEnd - d < 2 || s[1] < low || s[1] > high || !IsContinuation(s[2]) ||
          !IsContinuation(s[3])) {
        break;
      }
      // The lead surrogate 0xD800 + ((c - 0x10000) >> 10) folds into 0xD7C0 + (c >> 10). For
      // U+1F600, c >> 10 is 0x7D, giving 0xD83D, and the trail is 0xDC00 | 0x200 = 0xDE00.
      const std::uint32_t c =
          (b & 0x07u) << 18 | (s[1] & 0x3Fu) << 12 | (s[2] & 0x3Fu) << 6 | (s[3] & 0x3Fu);
      *d++ = static_cast<char16_t>(0xD7C0 + (c >> 10));
      *d++ = static_cast<char16_t>(0xDC00 | (c & 0x3FF));
      s += 4;
    } else {
      // C0, C1, F5 to FF and stray continuation bytes start no sequence.
      break;
    }
  }
  source = reinterpret_cast<const char*>(s);
  target = d;
}

}  // namespace vantrel
