// Runs a program as a child process and collects what it writes.
//
// Started by posix_spawn rather than QProcess: the thread sanitizer cannot
// follow the shared-memory child that QProcess starts, and would then lose
// track of this process's main thread.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace vantrel {

struct ChildRun {
  // The wait status; -1 when the child could not start or ran past the limit
  // (it is then killed).
  int status = -1;
  std::string out;
  std::string err;

  // The exit code; -1 when the child did not end by exiting.
  int ExitCode() const;
};

// A child that runs on while the caller watches it; FinishChild collects it.
struct StartedChild {
  int pid = -1;  // -1 when it could not start
  int outFd = -1;
  int errFd = -1;
};

// `argv[0]` is the program's path. `environment` entries ("NAME=value") are
// added to this process's, replacing any of the same name.
StartedChild StartChild(const std::vector<std::string>& argv,
                        const std::vector<std::string>& environment = {});

// Reads the child's output to its end and waits for it, killing it once
// `limit` has passed.
ChildRun FinishChild(const StartedChild& child, std::chrono::seconds limit);

// StartChild and FinishChild in one.
ChildRun RunChild(const std::vector<std::string>& argv, std::chrono::seconds limit,
                  const std::vector<std::string>& environment = {});

}  // namespace vantrel
