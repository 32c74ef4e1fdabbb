// Which system the tests run on, for the rows of a table that differ by
// platform (an order of mixed scripts, an engine's dialect).
#pragma once

#include <cstdlib>

namespace vantrel {

#ifdef _WIN32
inline constexpr bool kOnWindows = true;
#else
inline constexpr bool kOnWindows = false;
#endif

// Under Wine, whose components differ from Windows' in places (a row says
// where). scripts/wine-run sets WINEPREFIX, which Wine passes on.
inline bool UnderWine() {
  return kOnWindows && std::getenv("WINEPREFIX") != nullptr;
}

}  // namespace vantrel
