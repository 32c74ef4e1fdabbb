// The request methods that both fetch functions take by number.
#pragma once

#include <array>

namespace vantrel {

inline constexpr std::array<const char*, 8> kVerbs = {"GET",     "POST",   "HEAD",  "PUT",
                                                      "OPTIONS", "DELETE", "TRACE", "CONNECT"};

// 0 GET, 1 POST, ... 7 CONNECT; any other number is GET.
inline const char* VerbName(int method) {
  return method >= 0 && method < static_cast<int>(kVerbs.size()) ? kVerbs[method] : kVerbs[0];
}

}  // namespace vantrel
