// vantrel-demo: the window of vantrel, asking the demo courier service that
// runs inside this process instead of the real services. The demo numbers
// are listed in app/demo/DemoAnswers.h.
//
// VANTREL_DEMO_NUMBER=VT100001 types that number and clicks the query button
// once the window is up. VANTREL_SCREENSHOT=file.png saves the window there
// once it is shown (after that query has finished), then closes it.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/QueryWindow.h"
#include "app/TrackingQuery.h"
#include "app/demo/DemoService.h"
#include "app/demo/TrustPem.h"
#include "platform/codepage/CodePage.h"
#include "platform/components/Components.h"
#include "platform/gui/Screenshot.h"

namespace vantrel {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace
}  // namespace vantrel

using namespace vantrel;

int main(int argc, char** argv) {
  RegisterBuiltInComponents();
  // Lives until the process ends: the window never returns.
  static DemoService demo;
  if (!demo.Start() || !TrustPemText(demo.CaPem())) {
    std::fputs("vantrel-demo: the demo service could not start\n", stderr);
    return 1;
  }
  static const ServiceHosts hosts{demo.DetectionHost(), demo.TraceHost()};
  static const std::string typed = Environment("VANTREL_DEMO_NUMBER");
  static const std::string screenshot = Environment("VANTREL_SCREENSHOT");
  auto takeScreenshot = [](WindowHost& host) {
    if (!screenshot.empty())
      ScreenshotWhenSettled(host, screenshot);
  };
  if (typed.empty()) {
    WindowEvents events =
        QueryWindowEvents([](WindowControls& controls) { RunTrackingQuery(controls, hosts); });
    events.shown = takeScreenshot;
    RunWindow(argc, argv, events);
  }

  // The picture waits for the typed number's query, whose worker releases it
  // once; a refused click leaves the picture to its time limit.
  HoldScreenshot();
  static std::atomic<bool> released{false};
  WindowEvents events = QueryWindowEvents([](WindowControls& controls) {
    RunTrackingQuery(controls, hosts);
    if (!released.exchange(true))
      ReleaseScreenshot();
  });
  events.created = [created = events.created](WindowHost& host) {
    created(host);
    host.SetText(kNumberBox, GbkFromUtf8(typed));
  };
  // Once shown: the worker's control operations wait for the message loop.
  events.shown = [takeScreenshot](WindowHost& host) {
    takeScreenshot(host);
    host.Click();
  };
  RunWindow(argc, argv, events);
}
