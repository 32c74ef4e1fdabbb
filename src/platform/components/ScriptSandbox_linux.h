// The confinement of the script host process, behind the engine's own
// limits: the host runs untrusted script, and an engine taken over must get
// nothing outside its process. Only the host program calls these.
//
// The host starts with its socket as descriptor 3, /dev/null as 0 to 2, no
// other descriptor and nothing of the program's environment. It sets itself
// up first (libraries, engine), then calls LockDownScriptHost once, and
// only then says it is ready. The lock-down is layers, each of which holds
// alone where the kernel has it:
// - namespaces: user, network, IPC and mount, the root an empty read-only
//   directory (not PID: a process enters one only by being created in it,
//   and the host creates none);
// - no capabilities, PR_SET_DUMPABLE 0, no new privileges;
// - Landlock: every file right and TCP bind/connect handled with no rule,
//   abstract Unix sockets and signals scoped to the host;
// - a seccomp allowlist (default: EPERM; another architecture: killed):
//   no path, no new socket, no other process, no executable memory;
// - a hard RLIMIT_DATA, set once, with room for the largest request's
//   allowance. Each run still gets its own: it lowers the soft limit to
//   its allowance (setrlimit of RLIMIT_DATA is the one limit call the
//   filter lets through, and without capabilities it cannot pass the hard
//   limit), and the watchdog interrupts a run whose resident memory grows
//   past it. Sanitizer builds go without the cap (their runtime maps far
//   more than it uses), and the self-report says so.
// The engine runs interpreter-only: the host sets QV4_FORCE_INTERPRETER in
// its own environment and calls ForbidExecutableMemory before making it.
//
// A host forked from a template that made the engine calls
// LockDownScriptHost(template's pid) in the child, then ServeScripts: the
// template must have called ForbidExecutableMemory before making its
// engine, and the child must not have started a thread.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/components/ScriptHostLimits.h"

namespace vantrel {

// From start, before the engine is made: no memory is mapped or made
// executable again (the libraries are mapped already). The engine then
// finds it cannot compile, and its regular expressions stay interpreted
// too. False when the filter cannot be installed.
bool ForbidExecutableMemory();

// The final confinement, in the process that will serve. It must be
// single-threaded for the namespaces (a thread started earlier costs that
// layer alone, and the report says so), and needs /proc mounted; it builds
// its filter itself, since the filter names its own process id. It works
// alike in a host that set itself up and in a child freshly forked from a
// process that did. False when the parent is no longer `parent` or a layer
// that every kernel here has (seccomp, the dumpable flag) failed: the host
// must then exit.
bool LockDownScriptHost(pid_t parent);

// One line per layer, as LockDownScriptHost left them: "name: state".
const std::string& ScriptSandboxLayers();

// The process's resident and data sizes in bytes, read from a file opened
// before the lock-down; false when it cannot be read.
bool ReadScriptMemory(std::int64_t& resident, std::int64_t& data);

// Lowers the data the process may map to its current size plus `growth`
// and a margin, under the hard cap set at lock-down.
void CapScriptMemory(std::int64_t growth);

// Tries, from inside the locked-down host, each call a taken-over engine
// would use to reach outside it: one line each, "name: refused (ERRNO)",
// "name: ok" or "name: no target", after the layers. `targets` are
// "sibling=PID", "socket=PATH" (a listening Unix socket), "file=PATH" (a
// file to read and change) and "dir=PATH" (a directory to write in).
std::string ProbeScriptSandbox(pid_t parent, const std::vector<std::string>& targets);

}  // namespace vantrel
