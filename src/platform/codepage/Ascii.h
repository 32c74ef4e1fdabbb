// Runs of ASCII between bytes and UTF-16 units, several at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantrel {

// The run of ASCII at the start of `from`, at most `size` long, copied
// into `to`; returns its length (at least 1 if from[0] is ASCII and size > 0).
inline std::size_t WidenAscii(const std::uint8_t* from, std::size_t size, char16_t* to) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= size; i += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    if (_mm_movemask_epi8(bytes) != 0)
      break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 8), _mm_unpackhi_epi8(bytes, zero));
  }
#endif
  for (; i < size && from[i] < 0x80; ++i) to[i] = from[i];
  return i;
}

inline std::size_t NarrowAscii(const char16_t* from, std::size_t size, char* to) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
  for (; i + 8 <= size; i += 8) {
    __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, high), _mm_setzero_si128())) !=
        0xFFFF)
      break;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to + i), _mm_packus_epi16(units, units));
  }
#endif
  for (; i < size && from[i] < 0x80; ++i) to[i] = static_cast<char>(from[i]);
  return i;
}

}  // namespace vantrel
