// Saves the shown window as a PNG and then closes it: the demo's picture for
// the README and the screenshot test. Built only into the demo and the tests.
//
// A program that wants some work of its own in the picture holds the picture
// until that work is done (any thread); the picture waits at most 20 s.
#pragma once

#include <string>

#include "platform/gui/WindowHost.h"

namespace vantrel {

// For WindowEvents::shown; `window` is the window RunWindow shows.
void ScreenshotWhenSettled(WindowHost& window, const std::string& path);

void HoldScreenshot();
void ReleaseScreenshot();

}  // namespace vantrel
