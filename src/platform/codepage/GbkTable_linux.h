// GBK <-> UTF-16 by table lookup.
//
// The tables are read out of the ICU converter the program uses for GBK
// (OpenGbkConverter) on first use: every byte, every two-byte sequence and
// every UTF-16 unit once. The lookups then give exactly what that converter
// gives, including U+FFFD for invalid bytes, how many bytes an invalid
// sequence takes, best-fit characters and "?" for characters GBK lacks,
// the default-ignorable ones included; only U+0000 gives a 0 byte. Characters
// outside the BMP, which are rare, still go through ICU one at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

typedef struct UConverter UConverter;

namespace vantrel {

// A new ICU converter for GBK: code page 936 with best-fit fallbacks and
// "?" as the substitute; null if ICU lacks it. The caller closes it.
UConverter* OpenGbkConverter();

// False if the tables could not be built, or ICU behaves in a way they
// cannot express; then the caller converts through ICU itself.
bool GbkTablesReady();

// Both convert from *source up to end while *target has room, like
// ucnv_toUnicode / ucnv_fromUnicode with flush, and move both pointers on.
// A byte becomes at most one UTF-16 unit; a UTF-16 unit at most two bytes,
// so a target of that size always takes the whole source; a smaller one
// of at least four bytes takes some of it. The encoder takes a surrogate
// pair only whole: a chunk of text must not end between its halves unless
// the text does. Call only when GbkTablesReady().
void DecodeGbk(const char*& source, const char* end, char16_t*& target, char16_t* targetEnd);
void EncodeGbk(const char16_t*& source, const char16_t* end, char*& target, char* targetEnd);

// Whole texts, appended to `out` a piece at a time: reserve `out` first and
// only the memory the result fills is touched. Call only when
// GbkTablesReady().
void AppendGbkAsUtf16(std::string_view gbk, std::u16string& out);
void AppendUtf16AsGbk(std::u16string_view wide, std::string& out);
void AppendUtf16AsGbk(std::u16string_view wide, std::vector<std::uint8_t>& out);

}  // namespace vantrel
