// The script engine itself, as the script host process runs it: one engine,
// requests read from the host's connection and answered in turn. Only the
// host program calls this; the program's components reach it through
// ScriptHost.
//
// Each run gets the request's budget plus kScriptBudgetMsPerMiB per MiB of
// text (UTF-16), and a growth of the process's memory of
// kScriptMemoryCapBytes plus kScriptMemoryPerTextByte per text byte.
// On Linux the engine is QJSEngine, and a watchdog interrupts a run over
// either: the run fails and the engine keeps what ran before. The value is
// converted inside the budget, since converting an object runs its own
// script. On Windows the engine is the system's script control, its
// Timeout set to the budget and its UI off; the job's memory limit, which
// the program sets, holds the memory.
#pragma once

#include "platform/components/ScriptHostProtocol.h"

namespace vantrel {

// Makes the engine and runs it once through its compiler: the set-up before
// the lock-down. On Linux it needs a QCoreApplication; it starts no thread.
void PrepareScriptEngine();

// After the lock-down: starts the watchdog, sends an empty frame to say the
// engine is ready, then serves requests on `channel` until end of file or a
// broken frame; the exit code for the host's main().
int ServeScripts(ScriptChannel channel);

}  // namespace vantrel
