// The byte rules every layer reads GBK text by: which byte starts a
// double-byte character, which bytes are control bytes, and ASCII letter
// case. Header-only and free of libraries, so the platform and every layer
// above it share this one copy.
//
// Two lead-byte rules, on purpose: the text operations step over any byte of
// 0x80 or above with the byte after it (IsLeadByte); only 0x81 to 0xFE start
// a character the GBK table can decode (IsGbkLeadByte).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantrel {

// The text operations' rule: the byte and the one after it are one character.
constexpr bool IsLeadByte(char c) {
  return static_cast<unsigned char>(c) >= 0x80;
}

// A lead byte of a well-formed GBK character.
constexpr bool IsGbkLeadByte(unsigned char byte) {
  return byte >= 0x81 && byte <= 0xFE;
}

// A byte that can follow a GBK lead byte in a well-formed character.
constexpr bool IsGbkTrailByte(unsigned char byte) {
  return byte >= 0x40 && byte <= 0xFE && byte != 0x7F;
}

// Single bytes from 0x01 to 0x80 and GBK lead bytes each with a trail byte:
// a text an edit box holds byte for byte, one character per GBK character.
constexpr bool IsWellFormedGbk(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == 0 || byte == 0xFF)
      return false;
    if (!IsGbkLeadByte(byte))
      continue;
    if (++i == text.size() || !IsGbkTrailByte(static_cast<unsigned char>(text[i])))
      return false;
  }
  return true;
}

// Below 0x20, or DEL.
constexpr bool IsControlByte(unsigned char byte) {
  return byte < 0x20 || byte == 0x7F;
}

template <typename Char>
constexpr Char LowerAscii(Char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<Char>(c - 'A' + 'a') : c;
}

template <typename Char>
constexpr Char UpperAscii(Char c) {
  return c >= 'a' && c <= 'z' ? static_cast<Char>(c - 'a' + 'A') : c;
}

// A GBK trail byte may look like an ASCII letter (8C 57, D5 66): the
// casing walks by characters and leaves a double-byte character whole.
template <char (*Change)(char)>
std::string ChangeAsciiCase(std::string_view text) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (IsLeadByte(out[i]))
      ++i;
    else
      out[i] = Change(out[i]);
  }
  return out;
}

inline std::string ToLowerAscii(std::string_view text) {
  return ChangeAsciiCase<LowerAscii<char>>(text);
}

inline std::string ToUpperAscii(std::string_view text) {
  return ChangeAsciiCase<UpperAscii<char>>(text);
}

// Equal but for the case of ASCII letters; double-byte characters compare
// exactly. Compares in place: header names and searches call it per line.
inline bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (IsLeadByte(a[i])) {
      if (a[i] != b[i] || (i + 1 < a.size() && a[i + 1] != b[i + 1]))
        return false;
      ++i;
    } else if (LowerAscii(a[i]) != LowerAscii(b[i])) {
      return false;
    }
  }
  return true;
}

inline bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         EqualsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

// UTF-16 names (automation members, URL schemes): no unit is a trail byte.
inline bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i]))
      return false;
  }
  return true;
}

}  // namespace vantrel
