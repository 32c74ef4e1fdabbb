// What the tests of the WinHTTP stand-in's seam share: the calls it recorded,
// and a fixture that leaves no armed failure behind.
#pragma once

#include <string>
#include <vector>

#include "http/winhttp/FetchFixture.h"
#include "platform/winhttp/WinHttpProbe_linux.h"

namespace vantrel {

// Records the stand-in's calls for the lifetime of the object.
class CallRecorder {
 public:
  CallRecorder() { WinHttpRecordCalls(&calls_); }
  ~CallRecorder() { WinHttpRecordCalls(nullptr); }
  CallRecorder(const CallRecorder&) = delete;
  CallRecorder& operator=(const CallRecorder&) = delete;

  // The arguments of every call of `operation`, in order.
  std::vector<std::string> Of(WinHttpOperation operation) const {
    std::vector<std::string> out;
    for (const WinHttpCall& call : calls_)
      if (call.operation == operation)
        out.push_back(call.arguments);
    return out;
  }

 private:
  std::vector<WinHttpCall> calls_;
};

// Leaves no armed failure behind a test.
class WinHttpSeamTest : public WinHttpFetchTest {
 protected:
  void TearDown() override { WinHttpClearFaults(); }
};

}  // namespace vantrel
