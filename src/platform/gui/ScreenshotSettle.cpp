/*
 * Decides on each poll whether the screenshot is due, counting the holds that work places on it.
 */
#include "platform/gui/ScreenshotSettle.h"

#include <atomic>
#include <cstdio>

#include "platform/gui/Screenshot.h"

namespace vantrel {

namespace {

std::atomic<int> screenshotHolds{0};

}  // namespace

bool ScreenshotDue(long long waited, bool& settled) {
  constexpr long long kShownMilliseconds = 300;
  constexpr long long kLongestWaitMilliseconds = 20000;
  if (waited < kShownMilliseconds)
    return false;
  if (screenshotHolds.load() > 0) {
    if (waited < kLongestWaitMilliseconds)
      return false;
    // After 20 s the picture is taken even though holds remain.
    std::fputs("the work held for the screenshot did not finish in time\n", stderr);
    return true;
  }
  // With no holds, the first due poll only sets the caller's flag, so the picture comes one poll
  // later.
  if (settled)
    return true;
  settled = true;
  return false;
}

void HoldScreenshot() {
  ++screenshotHolds;
}

void ReleaseScreenshot() {
  --screenshotHolds;
}

}  // namespace vantrel
