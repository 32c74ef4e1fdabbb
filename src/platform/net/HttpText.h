// The text rules of an HTTP request that the transport, both HTTP stand-ins
// and the clients above them share: which bytes a header line may hold, how
// a header line is matched by its name, and how an object name becomes a
// request target. Free of libraries, so every layer above may include it.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "text/ByteRules.h"

namespace vantrel {

// True when a header line (or a value) holds no CR, LF, NUL, DEL or other
// control byte: any of them could end the line or start another. TAB is
// whitespace in a value and does not count.
inline bool IsSafeHeaderText(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return IsControlByte(byte) && c != '\t';
  });
}

// The name of a "Name: value" line, blanks before the colon removed; the
// whole line when it has no colon.
std::string_view HeaderName(std::string_view line);
// Names compare without regard to the case of ASCII letters.
bool HeaderNameIs(std::string_view line, std::string_view name);
// The text after the line's first colon, the bytes of `blanks` removed at
// both ends; empty without a colon. A colon is looked for at character
// boundaries of GBK text.
std::string_view HeaderLineValue(std::string_view line, std::string_view blanks);

// The object name of a request as a request target: cut at "#", "/" put in
// front when missing, and a blank, one of "<>\^`{|} and every byte of
// `escapeFrom` or above percent-escaped. Control bytes below 0x20 stay as
// they are, so that the transport refuses the request rather than send them.
std::string EscapeObjectName(std::string_view objectName, unsigned char escapeFrom);

}  // namespace vantrel
