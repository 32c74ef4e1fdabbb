// vantrel-track: tracking queries without a window, each on an in-memory
// window of its own, printed in UTF-8.
//
//   vantrel-track [--detection-host HOST[:PORT]] [--trace-host HOST[:PORT]]
//                 [--ca-file PEM] [--demo] [--json] [--jobs N] NUMBER... | -
//   vantrel-track --help | --version
//
// A number is found when its status line ends neither empty nor with the
// "unrecognised number" text. Exit code 0 when every number was found, 1
// otherwise, 2 on a usage error (an empty NUMBER included). "-" reads the
// numbers from standard input, one a line. A list prints its numbers' blocks
// (with --json, lines) in the order given. With --demo the demo service runs
// inside the process; host flags given as well take precedence for their
// service.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "app/TrackingQuery.h"
#include "platform/gui/WindowControls.h"
#include "text/TextTypes.h"

namespace vantrel {

struct TrackOptions {
  std::string detectionHost;  // empty: not given
  std::string traceHost;
  std::string caFile;
  bool demo = false;
  bool json = false;
  bool help = false;  // --help or --version: answered at once, no query
  bool version = false;
  int jobs = 4;                      // queries at once, for a list
  bool list = false;                 // "-" or more than one NUMBER: blocks are headed
  std::vector<std::string> numbers;  // UTF-8, as given; "-" stands for standard input
};

inline constexpr int kMaxTrackJobs = 64;

// False on a usage error, with `error` saying what was wrong. Standard input
// is not read here.
bool ParseTrackArguments(int argc, const char* const* argv, TrackOptions& options,
                         std::string& error);
const char* TrackUsage();
// The usage, every option and the exit codes; the name and version.
std::string TrackHelp();
std::string TrackVersion();

// Points `hosts` at the services the options name (the built-in ones, the
// demo service, the host flags) and trusts the --ca-file certificates from
// now on: 0, or the exit code after saying why on `err`.
int SetUpTrackServices(const TrackOptions& options, ServiceHosts& hosts, std::ostream& err);

// The controls' texts after a query, GBK.
struct TrackResult {
  TextValue number;
  TextValue status;
  TextValue log;
  TextValue scratch;
};

TrackResult ReadTrackResult(WindowControls& window);

// {"number":...,"status":...,"log":...,"scratch":...} in UTF-8, one line.
std::string FormatTrackJson(const TrackResult& result);
// The status line, then the log with its line breaks as LF.
std::string FormatTrackText(const TrackResult& result);
int TrackExitCode(const TextValue& status);

// Replaces "-" among the numbers by the lines of `in`, each without the
// spaces, tabs and CR around it; blank lines are skipped. False, with
// `error`, when no number is left.
bool ReadTrackNumbers(std::istream& in, TrackOptions& options, std::string& error);

// The whole command; needs an application object for the script engine.
// `errIsTerminal`: a list shows its progress on `err`.
int RunTrackCommand(int argc, const char* const* argv, std::istream& in, std::ostream& out,
                    std::ostream& err, bool errIsTerminal);

}  // namespace vantrel
