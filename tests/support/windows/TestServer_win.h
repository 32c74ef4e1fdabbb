// The TestServer of the Windows test programs: the interface of the Linux
// one (support/TestServer_linux.h) as far as a server can be
// driven from another process, served by the test peer, which runs natively
// on the build machine and is reached over loopback (PeerProtocol.h). A
// server answers with its reply and records every request as it arrived.
//
// HTTPS servers are named localhost: the platform's certificate name check
// under Wine takes no IP address. Their CA is trusted by the test set-up.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/RecordedRequest.h"
#include "support/Reply.h"
#include "support/TestPki.h"

namespace vantrel {

enum class Loopback { V4, V6 };  // 127.0.0.1 or ::1

class TestServer {
 public:
  explicit TestServer(std::optional<TestCertKind> tls = std::nullopt,
                      Loopback address = Loopback::V4);
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  int Port() const { return port_; }
  // "http://127.0.0.1:PORT", "https://localhost:PORT", or with "[::1]".
  std::string BaseUrl() const;
  std::string Url(std::string_view pathAndQuery) const;

  // The answer to every later request (default: 200 OK with the body "ok").
  void SetReply(Reply reply);
  // The answer to requests for `target` alone (path and query as sent),
  // before any other.
  void SetReplyFor(std::string target, Reply reply);

  std::vector<RecordedRequest> Requests() const;
  RecordedRequest LastRequest() const;
  std::size_t RequestCount() const;
  bool WaitForRequests(std::size_t count, int timeoutMs) const;
  // Connections accepted so far (TLS handshakes that failed included).
  int ConnectionCount() const;

  void Stop();

 private:
  std::string id_;
  int port_ = 0;
  bool tls_ = false;
  Loopback address_;
};

// A loopback port on which nothing listens.
int UnusedLoopbackPort();
// Whether the peer's machine offers ::1.
bool CanBindIpv6Loopback();

}  // namespace vantrel
