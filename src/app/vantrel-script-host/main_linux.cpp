// The script host: one script engine serving the program that started it,
// over the socket on descriptor 3, inside the sandbox. Not run by hand.
// Arguments: the parent's process id, then "--probe" and the probe's
// targets to report what the sandbox refuses instead of serving.
#include <malloc.h>

#include <QCoreApplication>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/components/ScriptEngine.h"
#include "platform/components/ScriptHostProtocol.h"
#include "platform/components/ScriptSandbox_linux.h"

using namespace vantrel;

int main(int argc, char** argv) {
  constexpr int kSocket = 3;
  if (argc < 2)
    return 2;
  const auto parent = static_cast<pid_t>(std::atoll(argv[1]));
  const bool probe = argc > 2 && std::string(argv[2]) == "--probe";
  // The C library has read its one setting from the environment already.
  // The engine compiles no machine code: the sandbox maps none executable.
  clearenv();
  setenv("QV4_FORCE_INTERPRETER", "1", 1);
  if (!ForbidExecutableMemory())
    return 2;
  // A run grows large texts step by step: memory kept for reuse saves a
  // page fault per page the next time.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the most it takes
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_TOP_PAD, 64 << 20);
  QCoreApplication app(argc, argv);
  PrepareScriptEngine();
  if (!LockDownScriptHost(parent))
    return 2;
  if (probe) {
    std::string report =
        ProbeScriptSandbox(parent, std::vector<std::string>(argv + 3, argv + argc));
    return WriteScriptFrame(kSocket, report, ScriptDeadline::max()) ? 0 : 1;
  }
  return ServeScripts(kSocket);
}
