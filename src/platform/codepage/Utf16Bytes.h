// UTF-16 characters as the little-endian bytes of a byte array, both ways.
#pragma once

#include <string>
#include <string_view>

#include "text/TextTypes.h"

namespace vantrel {

// The bytes of `wide` followed by one NUL character; empty for empty.
ByteSet Utf16LeBytes(std::u16string_view wide);
// The characters of `bytes` up to the first NUL character; an odd last
// byte is dropped.
std::u16string Utf16LeChars(const ByteSet& bytes);

}  // namespace vantrel
