#include "platform/winhttp/WinHttpProbe_linux.h"

#include <map>

namespace vantrel {

namespace {

struct ProbeState {
  std::map<WinHttpOperation, int> armed;  // calls to let through before failing
  std::vector<WinHttpCall>* sink = nullptr;
};

ProbeState& State() {
  thread_local ProbeState state;
  return state;
}

bool CallMustFail(WinHttpOperation operation, const std::string& arguments) {
  ProbeState& state = State();
  if (state.sink != nullptr)
    state.sink->push_back({operation, arguments});
  auto armed = state.armed.find(operation);
  if (armed == state.armed.end())
    return false;
  // With skip 2, the first two calls lower the count to 0 and pass, and the third call erases the
  // entry and fails.
  if (armed->second > 0) {
    --armed->second;
    return false;
  }
  state.armed.erase(armed);
  return true;
}

}  // namespace

void WinHttpFailCall(WinHttpOperation operation, int skip) {
  InstallWinHttpHook(CallMustFail);
  State().armed[operation] = skip < 0 ? 0 : skip;
}

void WinHttpClearFaults() {
  State().armed.clear();
}

void WinHttpRecordCalls(std::vector<WinHttpCall>* sink) {
  InstallWinHttpHook(CallMustFail);
  State().sink = sink;
}

}  // namespace vantrel
