// One script host process, seen from the program: the engine of a script
// component runs there, so that a fault of the engine (a native stack
// overflow, a crash) ends that process and never the program.
//
// The host is the program vantrel-script-host, found beside the running
// executable, else in the build tree (tests and benchmarks). Hosts are
// started from one long-lived thread: a host ends with the program (a
// parent-death signal, and end of file on its socket). A host serves one
// component and is never reused: no document sees what an earlier answer
// left in its process.
//
// The program trusts no host (ScriptHostLimits.h): a reply is read as its
// bytes arrive, up to a bound the request sets; all calls of a host share one
// time budget; a reply that is too large, late or malformed ends the host.
//
// Cost. A host start is an exec of a program that loads Qt and makes an
// engine: 20-30 ms and as much CPU time. One spare host is kept started
// ahead of demand, so taking one costs a hand-over. Components take their
// host at their first call and a JSON object makes its engine when first
// used, so a query's requests never wait for a host, and a fresh object's
// untouched engine serves its first Parse: one host per query. A taken
// spare is replaced only once its taker's first call (a JSON object's
// loader) has run, so that the new start does not share the two cores with
// that set-up. Objects made back to back still each wait for a start. A
// template process that made its engine once and forked each host would
// make that a few ms, but every host would then share the template's
// address layout and the lock-down would have to happen after the fork in
// the host program; that is not done here.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "platform/com/Variant.h"
#include "platform/components/ScriptHostLimits.h"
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
  // Whether there is a host program to start; starts the spare, if none is.
  static bool Available();
  ~ScriptHost();
  ScriptHost(const ScriptHost&) = delete;
  ScriptHost& operator=(const ScriptHost&) = delete;

  // Runs one request. The host enforces the call's budget itself; past it
  // and a grace period, or past the host's whole budget, the host is ended
  // and the outcome is Lost, as it is for every later call.
  Outcome Run(const ScriptRequest& request, Variant& result);

  pid_t Pid() const { return pid_; }

  // For tests: hosts are started from `program`, given `argument` after the
  // parent's process id; an empty program restores vantrel-script-host.
  // Spares already started are dropped.
  static void UseProgramForTests(const std::string& program, const std::string& argument);

 private:
  ScriptHost(pid_t pid, int fd) : pid_(pid), fd_(fd) {}
  static std::unique_ptr<ScriptHost> Start(const std::string& program, const char* argument,
                                           bool spare);
  bool Alive();
  void End();
  void SetUpDone();

  pid_t pid_;
  int fd_;
  ScriptHostLimits limits_;
  bool holdsRefill_ = false;  // taken as a spare; its first call not yet run
  friend class ScriptHostLauncher;
  friend std::string ProbeScriptHostSandbox();
};

// Starts a host in its probe mode and returns what ProbeScriptSandbox
// reported from inside it; empty when it could not start. For tests.
std::string ProbeScriptHostSandbox();

}  // namespace vantrel
