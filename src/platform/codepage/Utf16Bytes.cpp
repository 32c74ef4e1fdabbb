/*
 * Packs UTF-16 units into bytes, low byte first, ending with a two-byte zero unit, and reads such
 * bytes back up to the first zero unit.
 */
#include "platform/codepage/Utf16Bytes.h"

namespace vantrel {

ByteSet Utf16LeBytes(std::u16string_view wide) {
  ByteSet out;
  if (wide.empty())
    return out;
  // The extra unit reserved is the terminator pushed after the loop.
  out.reserve((wide.size() + 1) * 2);
  for (char16_t ch : wide) {
    out.push_back(static_cast<std::uint8_t>(ch & 0xFF));
    out.push_back(static_cast<std::uint8_t>(ch >> 8));
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}

std::u16string Utf16LeChars(const ByteSet& bytes) {
  std::u16string chars;
  chars.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char16_t ch = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (ch == 0)
      break;
    chars.push_back(ch);
  }
  return chars;
}

}  // namespace vantrel
