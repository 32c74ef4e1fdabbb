// The confinement of the script host process, behind the engine's own
// limits: the host runs untrusted script, and an engine fault must not give
// it the machine. Only the host program calls these.
//
// The host starts with its socket as descriptor 3, /dev/null as 0 to 2, no
// other descriptor and nothing of the program's environment (ScriptHost
// arranges that; its one malloc setting the host clears on entry).
// EnterScriptSandbox ties its life to the parent's and installs a syscall
// filter that refuses every socket but a local one, every new process or
// program (threads stay allowed), and opening or creating a file for
// writing. Refused calls fail with EPERM; the process goes on.
#pragma once

#include <sys/types.h>
#include <cstdint>
#include <string>

namespace vantrel {

// False when the parent is no longer `parent` or the filter cannot be
// installed: the host must then exit.
bool EnterScriptSandbox(pid_t parent);

// Caps the data the process may map at its current size plus `growth` and
// a margin, a hard stop behind the engine's watchdog. Sanitizer builds map
// far more than they use and go without it.
void CapScriptMemory(std::int64_t growth);

// Tries, from inside the sandbox, what it refuses and what it allows, one
// line each ("name: ok" or "name: <errno name>"): for the sandbox's tests.
std::string ProbeScriptSandbox();

}  // namespace vantrel
