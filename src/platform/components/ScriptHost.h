// One script host process, seen from the program: the engine of a script
// component runs there, so that a fault of the engine (a native stack
// overflow, a crash) ends that process and never the program.
//
// The host is the program vantrel-script-host, found beside the running
// executable, else in the build tree (tests and benchmarks). Two spare
// hosts are kept started ahead of demand, so taking one costs a hand-over
// rather than a process start. Hosts are started from one long-lived
// thread: a host ends with the program (a parent-death signal, and end of
// file on its socket). A host serves one component and is never reused:
// no document sees what an earlier answer left in its process.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "platform/com/Variant.h"
#include "platform/components/ScriptHostProtocol.h"

namespace vantrel {

class ScriptHost {
 public:
  enum class Outcome {
    Ran,     // the script ran; `result` holds its value
    Failed,  // the script failed; the host goes on
    Lost,    // the host died, hung past its budget or broke the protocol
  };

  // A started host, or null when none can be started.
  static std::unique_ptr<ScriptHost> Take();
  ~ScriptHost();
  ScriptHost(const ScriptHost&) = delete;
  ScriptHost& operator=(const ScriptHost&) = delete;

  // Runs one request. The host enforces the budget itself; past the budget
  // and a grace period the host is ended and the outcome is Lost, as it is
  // for every later call.
  Outcome Run(const ScriptRequest& request, Variant& result);

  pid_t Pid() const { return pid_; }

 private:
  ScriptHost(pid_t pid, int fd) : pid_(pid), fd_(fd) {}
  static std::unique_ptr<ScriptHost> Start(const char* mode);
  bool Alive();
  void End();

  pid_t pid_;
  int fd_;
  friend class ScriptHostLauncher;
  friend std::string ProbeScriptHostSandbox();
};

// Starts a host in its probe mode and returns what ProbeScriptSandbox
// reported from inside it; empty when it could not start. For tests.
std::string ProbeScriptHostSandbox();

}  // namespace vantrel
