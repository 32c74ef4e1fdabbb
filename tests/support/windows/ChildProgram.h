// Runs a Windows program as a child process and collects what it writes, for
// the tests that drive the programs themselves. A child that runs past its
// limit is ended, and the run says so.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace vantrel {

struct ProgramRun {
  bool started = false;
  bool ended = false;  // by itself, within the limit
  unsigned long exitCode = 0;
  std::string out;
  std::string err;
  double seconds = 0;
};

// `path` and `arguments` in UTF-8; each argument is passed quoted, so none
// may hold a double quote.
ProgramRun RunProgram(const std::string& path, const std::vector<std::string>& arguments,
                      std::chrono::seconds limit);

}  // namespace vantrel
