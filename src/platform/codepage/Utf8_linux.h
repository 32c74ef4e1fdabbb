// Well-formed UTF-8 to UTF-16 without a converter, for the common case.
#pragma once

namespace vantrel {

// Converts from *source towards end while the bytes are well-formed UTF-8
// (the Unicode table of well-formed byte sequences: no overlong forms, no
// surrogates, nothing above U+10FFFF) and *target has room, and moves both
// pointers on. Stops before the first byte that does not begin a complete
// well-formed sequence, and before a character that needs two units when
// one is left; a converter can go on from there.
void DecodeWellFormedUtf8(const char*& source, const char* end, char16_t*& target,
                          char16_t* targetEnd);

// True for a byte no well-formed sequence continues into: ASCII or a byte
// that can start a sequence. Ill-formed stretches end before one.
inline bool StartsUtf8Sequence(unsigned char b) {
  return b < 0x80 || (b >= 0xC2 && b <= 0xF4);
}

}  // namespace vantrel
