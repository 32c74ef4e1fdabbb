// The TestProxy of the Windows test programs: a recording HTTP proxy of the
// test peer (see TestServer_win.h), with the interface of the Linux one.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "support/RecordedRequest.h"

namespace vantrel {

class TestProxy {
 public:
  TestProxy();
  ~TestProxy();
  TestProxy(const TestProxy&) = delete;
  TestProxy& operator=(const TestProxy&) = delete;

  int Port() const { return port_; }
  // "127.0.0.1:PORT".
  std::string Address() const;
  // From now on, requests without these Basic credentials get 407.
  void RequireCredentials(std::string user, std::string password);

  std::vector<RecordedRequest> Requests() const;
  RecordedRequest LastRequest() const;
  std::size_t RequestCount() const;

 private:
  std::string id_;
  int port_ = 0;
};

}  // namespace vantrel
