// The bytes that may not stand in a header line that a client builds from a
// caller's text: either client refuses such a text before anything is sent.
#pragma once

#include <algorithm>
#include <string_view>

// True when `text` holds CR, LF, NUL, DEL or another control byte: any of
// them could end the line or start another. TAB is whitespace in a header
// value and does not count.
inline bool HasHeaderControlByte(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7F;
  });
}
