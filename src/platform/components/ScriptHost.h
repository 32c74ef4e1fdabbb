// One script host process, seen from the program: the engine of a script
// component runs there, so that a fault of the engine (a native stack
// overflow, a crash) ends that process and never the program.
//
// The host is the program vantrel-script-host (.exe), found beside the
// running executable, else in the build tree (tests and benchmarks). Hosts
// are started from one long-lived thread (ScriptHostLauncher) and end with
// the program: on Linux by a parent-death signal and end of file on their
// socket, on Windows by their job, which ends its process when the program's
// handle to it closes. A host serves one component and is never reused: no
// document sees what an earlier answer left in its process.
//
// The program trusts no host (ScriptHostLimits.h): a reply is read as its
// bytes arrive, up to a bound the request sets; all calls of a host share one
// time budget; a reply that is too large, late or malformed ends the host.
//
// Cost. A host start is an exec of a program that loads Qt and makes an
// engine: 20-30 ms and as much CPU time. Spare hosts are kept started ahead
// of demand (kScriptSpares), so taking one costs a hand-over. Components
// take their host at their first call and a JSON object makes its engine
// when first used, so a query's requests never wait for a host, and a fresh
// object's untouched engine serves its first Parse. A taken spare is
// replaced only once its taker's first call (a JSON object's loader) has
// run, or on Windows once its taker ends, so that the new start does not
// share the two cores with that set-up. Objects made back to back still
// each wait for a start. A template process that made its engine once and
// forked each host would make that a few ms, but every host would then
// share the template's address layout and the lock-down would have to
// happen after the fork in the host program; that is not done here.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/com/Variant.h"
#include "platform/components/ScriptHostLimits.h"
#include "platform/components/ScriptHostProtocol.h"

namespace vantrel {

// A started host process as the system names it.
#ifdef _WIN32
struct ScriptProcess {
  void* process = nullptr;  // HANDLE
  void* job = nullptr;      // HANDLE of the host's own job
};
#else
struct ScriptProcess {
  int pid = -1;
};
#endif

// How many spare hosts are kept, and when a taken one is replaced.
struct ScriptSparePolicy {
  std::size_t spares;
  bool replaceAfterFirstCall;  // else once its taker ends
};
#ifdef _WIN32
// A query takes up to four hosts there (its JSON object and its pattern
// searches), and under Wine a start slows a set-up beside it by half: a
// start is an exec and many requests to the Wine server.
inline constexpr ScriptSparePolicy kScriptSpares{2, false};
#else
// One host a query; a start beside a set-up costs it little.
inline constexpr ScriptSparePolicy kScriptSpares{1, true};
#endif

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
  // Runs one search of the regular-expression component, under the same
  // rules and the same budget as the host's scripts; Ran when it found what
  // `found` holds, Failed when the component failed it.
  Outcome Search(const RegExpSearch& search, RegExpFound& found);

  // The host's process id, for tests; 0 once it is ended.
  int Pid() const;

  // Lets no further host start, for good: a program calls it just before it
  // ends without running destructors, so that no start is cut off halfway
  // (under Wine, a process ended in the middle of creating one can hang).
  static void StopStarting();

  // For tests: the process id of the host taken last, 0 before any.
  static int LastTakenPidForTests();

  // For tests: hosts are started from `program`, given `argument` after the
  // parent's process id; an empty program restores vantrel-script-host.
  // Spares already started are dropped.
  static void UseProgramForTests(const std::string& program, const std::string& argument);

 private:
  ScriptHost(ScriptProcess process, ScriptChannel channel) : process_(process), channel_(channel) {}
  // Starts `program`; a spare is returned only once its engine is ready.
  static std::unique_ptr<ScriptHost> Start(const std::string& program, const char* argument,
                                           bool spare);
  bool Alive();
  void End();
  void SetUpDone();
  // What the system holds the host to during one call, where the program
  // sets it from outside (Windows: the job's memory limit).
  void LimitCall(const ScriptCallSize& call);
  // Sends `request` and reads its reply within the call's deadline; false,
  // and the host ended, when either fails or `decode` refuses the reply.
  bool Exchange(const ScriptCallSize& size, const std::string& request,
                const std::function<bool(std::string_view reply)>& decode);

  ScriptProcess process_;
  ScriptChannel channel_;
  ScriptHostLimits limits_;
  bool holdsRefill_ = false;  // taken as a spare, not yet to be replaced
  friend class ScriptHostLauncher;
  friend std::string ProbeScriptHostSandbox();
};

// Starts a host in its probe mode and returns what ProbeScriptSandbox
// reported from inside it; empty when it could not start. For tests.
std::string ProbeScriptHostSandbox();

}  // namespace vantrel
