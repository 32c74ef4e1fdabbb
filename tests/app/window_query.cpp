// vantrel-window-query: one tracking query through the real window, printed
// as `vantrel-track --json` prints it, so that the window can be compared
// with the in-memory one byte for byte. A test program, never installed.
//
//   vantrel-window-query [--detection-host HOST[:PORT]] [--trace-host HOST[:PORT]]
//                        [--ca-file PEM] [--demo] [--screenshot PNG] NUMBER
//
// It types NUMBER, clicks once the window is shown and, when the query's
// worker is done, prints the controls' texts as the window holds them, saves
// the window to PNG when asked, and closes it: exit 0. The other options are
// vantrel-track's (on Windows --ca-file and --demo are refused there too).
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "app/QueryWindow.h"
#include "app/TrackingQuery.h"
#include "app/vantrel-track/TrackCommand.h"
#include "platform/codepage/CodePage.h"
#include "platform/components/Components.h"
#include "platform/components/ScriptHost.h"
#include "platform/gui/Screenshot.h"

using namespace vantrel;

namespace {

constexpr const char* kUsage =
    "usage: vantrel-window-query [vantrel-track's options] [--screenshot PNG] NUMBER\n";

// The command line without --screenshot PNG (or --screenshot=PNG), whose
// value goes to `path`: the rest is vantrel-track's. False when it has no value.
bool TakeScreenshotFlag(int argc, char** argv, std::vector<const char*>& rest, std::string& path) {
  constexpr std::string_view kFlag = "--screenshot";
  bool optionsEnded = false;
  for (int i = 0; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (optionsEnded || !argument.starts_with(kFlag)) {
      optionsEnded = optionsEnded || argument == "--";
      rest.push_back(argv[i]);
    } else if (argument == kFlag) {
      if (++i == argc)
        return false;
      path = argv[i];
    } else if (argument[kFlag.size()] == '=') {
      path = argument.substr(kFlag.size() + 1);
    } else {
      rest.push_back(argv[i]);
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  RegisterBuiltInComponents();
#ifdef _WIN32
  // The JSON's line break stays LF, as on Linux.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  // Static: the window never returns, and the worker reads them.
  static std::string screenshot;
  static ServiceHosts hosts;
  static TrackOptions options;
  std::vector<const char*> arguments;
  std::string error;
  if (!TakeScreenshotFlag(argc, argv, arguments, screenshot) ||
      !ParseTrackArguments(static_cast<int>(arguments.size()), arguments.data(), options, error)) {
    std::cerr << (error.empty() ? "--screenshot needs a value" : error) << "\n" << kUsage;
    return 2;
  }
  if (options.help || options.version) {
    std::cerr << kUsage;
    return 2;
  }
  if (const int code = SetUpTrackServices(options, hosts, std::cerr); code != 0)
    return code;

  // The picture waits for the query, whose worker releases it.
  if (!screenshot.empty())
    HoldScreenshot();
  WindowEvents events = QueryWindowEvents([](WindowControls& controls) {
    RunTrackingQuery(controls, hosts);
    // Read through the worker's controls: on the GUI thread, from the window.
    const std::string json = FormatTrackJson(ReadTrackResult(controls));
    std::fwrite(json.data(), 1, json.size(), stdout);
    std::fflush(stdout);
    if (!screenshot.empty()) {
      // The picture is taken, then the window closed, and the process ends.
      ReleaseScreenshot();
      return;
    }
    // Nothing left to show: the process ends as closing the window ends it.
    ScriptHost::StopStarting();
    std::fflush(stderr);
    std::_Exit(0);
  });
  events.created = [created = events.created](WindowHost& host) {
    created(host);
    host.SetText(kNumberBox, GbkFromUtf8(options.numbers.front()));
  };
  events.shown = [](WindowHost& host) {
    if (!screenshot.empty())
      ScreenshotWhenSettled(host, screenshot);
    host.Click();
  };
  RunWindow(argc, argv, events);
}
