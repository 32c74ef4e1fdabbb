// The one seam of the WinHTTP stand-in: a hook that sees every operation and
// may make it fail. The product never installs one; the test probe
// (WinHttpProbe_linux.h, a target of its own) does. While no hook is installed a
// call pays one load of a null pointer and formats nothing.
#pragma once

#include <string>

namespace vantrel {

enum class WinHttpOperation {
  CheckPlatform,
  CrackUrl,
  Open,
  Connect,
  OpenRequest,
  SetTimeouts,
  SetCredentials,
  SetOption,
  AddRequestHeaders,
  SendRequest,
  ReceiveResponse,
  QueryDataAvailable,
  ReadData,
  QueryHeaders,
  CloseHandle,
};

// Sees `operation` with its arguments (UTF-8, blank-separated); true makes
// the operation fail as the platform reports a failure.
using WinHttpHook = bool (*)(WinHttpOperation operation, const std::string& arguments);
void InstallWinHttpHook(WinHttpHook hook);
WinHttpHook InstalledWinHttpHook();

// For the stand-in: `arguments` formats the arguments, only when a hook looks.
template <typename Arguments>
bool MustFail(WinHttpOperation operation, Arguments arguments) {
  WinHttpHook hook = InstalledWinHttpHook();
  return hook != nullptr && hook(operation, arguments());
}

inline bool MustFail(WinHttpOperation operation) {
  return MustFail(operation, [] { return std::string(); });
}

}  // namespace vantrel
