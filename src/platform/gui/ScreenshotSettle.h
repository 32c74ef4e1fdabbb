// When the window's picture is due, for the Screenshot.cpp of either system:
// the holds of Screenshot.h and the wait from the window being shown.
#pragma once

namespace vantrel {

// How often the picture's poll runs while it waits.
inline constexpr int kScreenshotPollMilliseconds = 100;

// At each poll, `waited` ms after the window was shown: true once the picture
// is to be taken. That is once the window has been shown a moment and nothing
// holds the picture (at most 20 s, then said on stderr), and one poll later,
// so that what the work wrote last has been painted; `settled` starts false
// and remembers that poll.
bool ScreenshotDue(long long waited, bool& settled);

}  // namespace vantrel
