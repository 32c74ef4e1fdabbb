// Test probe of the WinHTTP stand-in: make one operation fail, and see the
// arguments each operation was called with. Both act on the calling thread
// only. A target of its own, linked by tests, fuzz targets and benchmarks,
// never by the programs.
#pragma once

#include <string>
#include <vector>

#include "platform/winhttp/WinHttpHook_linux.h"

namespace vantrel {

// The call of `operation` that follows `skip` calls of it fails once, as the
// platform reports a failure (false or NULL), without doing its work.
void WinHttpFailCall(WinHttpOperation operation, int skip = 0);
// Drops every armed failure.
void WinHttpClearFaults();

struct WinHttpCall {
  WinHttpOperation operation;
  std::string arguments;  // UTF-8, the arguments that matter, blank-separated
};
// Appends a record of every later call to `sink`; nullptr stops recording.
void WinHttpRecordCalls(std::vector<WinHttpCall>* sink);

}  // namespace vantrel
