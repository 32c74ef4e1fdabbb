// The confinement of a script host on Windows, in the layers the system
// offers, each of which holds alone where the system enforces it:
//
// - A job of its own: kill on close, one process, a memory limit per call,
//   die on an unhandled exception, and the UI limits (handles, clipboard,
//   atoms, system parameters, desktop, display settings, exit). Set by the
//   program. Windows enforces all of it; Wine 8 only kill on close, and
//   accepts and reads back the rest.
// - A restricted token: no privileges, every group deny-only but Everyone,
//   Users, Authenticated Users and the logon session. Set by the program.
//   Enforced on Windows; accepted, not enforced, by Wine.
// - Low integrity, lowered to untrusted once the engine is made. Set by the
//   program, then by the host. Enforced on Windows; accepted, not enforced,
//   by Wine.
// - A desktop of its own. Set by the program. Enforced on Windows; not used
//   under Wine, where a desktop is a window of its own.
// - The host ended from outside at its deadline (TerminateProcess), by the
//   program. Enforced on both.
//
// A setting the system refuses never stops a host from serving: where a
// confined host cannot be created or does not start, hosts start without
// the token and desktop from then on. The job's time is the program's
// deadline (ScriptHostLimits.h), the last word on every system.
#pragma once

#include "platform/WindowsHeaders.h"

#include "platform/KernelHandle_win.h"

#include <cstdint>
#include <string>

namespace vantrel {

// What the program asks of each host's job.
inline constexpr DWORD kScriptHostUiLimits =
    JOB_OBJECT_UILIMIT_HANDLES | JOB_OBJECT_UILIMIT_READCLIPBOARD |
    JOB_OBJECT_UILIMIT_WRITECLIPBOARD | JOB_OBJECT_UILIMIT_GLOBALATOMS |
    JOB_OBJECT_UILIMIT_SYSTEMPARAMETERS | JOB_OBJECT_UILIMIT_DESKTOP |
    JOB_OBJECT_UILIMIT_DISPLAYSETTINGS | JOB_OBJECT_UILIMIT_EXITWINDOWS;
inline constexpr DWORD kScriptHostJobLimits =
    JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_ACTIVE_PROCESS |
    JOB_OBJECT_LIMIT_PROCESS_MEMORY | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
// The memory limit of a host between calls; each call raises it by what the
// call may grow (ScriptHostLimits.h).
inline constexpr std::uint64_t kScriptHostIdleMemoryBytes = std::uint64_t{256} << 20;

// A new job with the limits above, or null.
KernelHandle CreateScriptHostJob();
// Sets the job's memory limit to `bytes`, within what the process may use.
void SetScriptHostMemory(HANDLE job, std::uint64_t bytes);

// The restricted, low-integrity primary token for a host, or null where the
// system refuses one.
KernelHandle CreateScriptHostToken();
// The desktop hosts start on ("WinSta0\\<name>"), made once; empty under
// Wine or where it cannot be made.
std::wstring ScriptHostDesktop();
bool RunningUnderWine();

// In the host, once its engine is made: removes every privilege and lowers
// the integrity level to untrusted. False when the system refused either.
bool LowerScriptHostToken();

// In the host: what the system holds it to, read back from inside, and what
// each call it must not make gave when tried from inside, as lines
// "name: value"; `parent` is the program's process id, `job` a handle that
// may query the host's job.
std::string ProbeScriptHostConfinement(DWORD parent, HANDLE job);

}  // namespace vantrel
