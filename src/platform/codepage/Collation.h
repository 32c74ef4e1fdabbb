// The locale comparison of GBK texts, lstrcmpA, and a sort key that orders
// the same way.
//
// Linux: a Chinese collation in which digit runs compare by numeric value,
// so fixed-width time stamps order by time; null compares as empty.
// Windows: the platform's own lstrcmpA in the user's locale (Chinese where
// the program runs in code page 936), digits one by one; null sorts before
// every text, the empty one included. Fixed-width time stamps order by time
// on both.
#pragma once

#include <string>

#include "text/TextTypes.h"

#ifdef _WIN32
#include "platform/WindowsHeaders.h"
#else
// Sign of the comparison of two NUL-terminated GBK texts.
int lstrcmpA(const char* lpString1, const char* lpString2);
#endif

namespace vantrel {

// A byte key whose plain byte order equals the order of lstrcmpA.
std::string CollationKey(const TextValue& text);

}  // namespace vantrel
