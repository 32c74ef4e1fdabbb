// Which system the tests run on, for the rows of a table that differ by
// platform (an order of mixed scripts, an engine's dialect).
#pragma once

namespace vantrel {

#ifdef _WIN32
inline constexpr bool kOnWindows = true;
#else
inline constexpr bool kOnWindows = false;
#endif

}  // namespace vantrel
