// The script host on Windows: the system's script control serving the
// program that started it, over the pipe handle it inherited, inside its job
// and token. Not run by hand. Arguments: the program's process id, the pipe
// handle's value, then "--probe" and a handle to its job to report its
// confinement instead of serving.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "platform/components/ScriptEngine.h"
#include "platform/components/ScriptHostConfinement_win.h"
#include "platform/components/ScriptHostProtocol.h"

using namespace vantrel;

int main(int argc, char** argv) {
  if (argc < 3)
    return 2;
  const auto parent = static_cast<DWORD>(std::strtoul(argv[1], nullptr, 10));
  const auto channel = reinterpret_cast<ScriptChannel>(
      static_cast<std::uintptr_t>(std::strtoull(argv[2], nullptr, 10)));
  const bool probe = argc > 3 && std::string(argv[3]) == "--probe";
  // A fault of the engine ends this process without a word to the user.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  PrepareScriptEngine();
  const bool lowered = LowerScriptHostToken();
  if (probe) {
    HANDLE job = argc > 4 ? reinterpret_cast<HANDLE>(
                                static_cast<std::uintptr_t>(std::strtoull(argv[4], nullptr, 10)))
                          : nullptr;
    std::string report = ProbeScriptHostConfinement(parent, job);
    report += std::string("lowered: ") + (lowered ? "yes" : "no") + "\n";
    return WriteScriptFrame(channel, report, ScriptDeadline::max()) ? 0 : 1;
  }
  return ServeScripts(channel);
}
