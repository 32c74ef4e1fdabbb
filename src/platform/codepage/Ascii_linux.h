// Runs of ASCII between bytes and UTF-16 units, several at a time.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantrel {

// The run of ASCII at the start of `from`, at most `size` long, copied
// into `to`; returns its length (at least 1 if from[0] is ASCII and size > 0).
// The units after the run, up to `size`, may be overwritten too: a block is
// stored whole before its first non-ASCII byte is looked for.
inline std::size_t WidenAscii(const std::uint8_t* from, std::size_t size, char16_t* to) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= size; i += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 8), _mm_unpackhi_epi8(bytes, zero));
    if (const int high = _mm_movemask_epi8(bytes); high != 0)
      return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(high)));
  }
#endif
  for (; i < size && from[i] < 0x80; ++i) to[i] = from[i];
  return i;
}

// The same the other way; the bytes after the run, up to `size`, may be
// overwritten too.
inline std::size_t NarrowAscii(const char16_t* from, std::size_t size, char* to) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
  for (; i + 8 <= size; i += 8) {
    __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to + i), _mm_packus_epi16(units, units));
    // Two mask bits a unit: set for each unit that is ASCII.
    const int ascii =
        _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, high), _mm_setzero_si128()));
    if (ascii != 0xFFFF)
      return i + static_cast<std::size_t>(std::countr_zero(~static_cast<unsigned>(ascii))) / 2;
  }
#endif
  for (; i < size && from[i] < 0x80; ++i) to[i] = static_cast<char>(from[i]);
  return i;
}

}  // namespace vantrel
