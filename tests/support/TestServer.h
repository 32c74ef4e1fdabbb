// A real HTTP or HTTPS server on 127.0.0.1 or ::1 (port chosen by the system) for
// tests: it answers as the test says and records every request exactly as it
// arrived.
//
//   TestServer server;                       // plain HTTP; TestServer(TestCertKind::Good) for TLS
//   server.SetReply({.headers = {"Set-Cookie: a=1"}, .body = "hello"});
//   ... fetch server.Url("/path?x=1") ...
//   EXPECT_EQ(server.LastRequest().requestLine, "GET /path?x=1 HTTP/1.1");
//
// Every connection runs on its own thread, so handlers may be called at the
// same time and must be thread safe. Keep-alive is served: a connection reads
// request after request until the client closes, an answer ends it, or it
// stays idle for 30 s. The destructor stops everything: stalled answers and
// endless bodies end then, so no test hangs on its server. For HTTPS, call
// TrustTestCa() (TestPki.h) first unless the test wants an untrusted server.
//
// On Linux the server runs in the test's own process (TestServer_linux.cpp).
// The Windows test programs drive one of the test peer, which runs natively
// on the build machine and is reached over loopback (windows/RemoteServers.cpp,
// PeerProtocol.h); its handlers would run in another process, so only fixed
// replies are offered there, and its HTTPS servers are named localhost: the
// platform's certificate name check under Wine takes no IP address.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/RecordedRequest.h"
#include "support/Reply.h"
#include "support/TestPki.h"
#ifndef _WIN32
#include "support/ServerConnection.h"
#endif

namespace vantrel {

enum class Loopback { V4, V6 };  // 127.0.0.1 or ::1

#ifndef _WIN32
using ReplyHandler = std::function<Reply(const RecordedRequest&)>;
// Full control of the bytes: the handler writes the answer itself. The
// connection is closed when it returns (unless it reset or closed it already).
using RawHandler = std::function<void(const RecordedRequest&, ServerConnection&)>;
#endif

class TestServer {
 public:
  // Plain HTTP; with a certificate kind, HTTPS with that certificate. On ::1
  // only where CanBindIpv6Loopback() holds.
  explicit TestServer(std::optional<TestCertKind> tls = std::nullopt,
                      Loopback address = Loopback::V4);
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  int Port() const;
  // "http://127.0.0.1:PORT", "https://127.0.0.1:PORT" ("https://localhost:PORT"
  // on Windows), or with "[::1]".
  std::string BaseUrl() const;
  // BaseUrl() followed by pathAndQuery (which should start with "/").
  std::string Url(std::string_view pathAndQuery) const;

  // The answer to every later request (default: 200 OK with the body "ok").
  void SetReply(Reply reply);
  // The answer to requests for `target` alone (path and query as sent),
  // before any other.
  void SetReplyFor(std::string target, Reply reply);
#ifndef _WIN32
  void SetHandler(ReplyHandler handler);
  void SetRawHandler(RawHandler handler);
#endif

  std::vector<RecordedRequest> Requests() const;
  // The latest request; an empty record when none arrived.
  RecordedRequest LastRequest() const;
  std::size_t RequestCount() const;
  // Waits until at least count requests were recorded; false after timeoutMs.
  bool WaitForRequests(std::size_t count, int timeoutMs) const;
  // Connections accepted so far (TLS handshakes that failed included).
  int ConnectionCount() const;

  // Stops accepting, ends every connection and joins the threads.
  void Stop();

 private:
  struct State;  // each system's own
  std::unique_ptr<State> state_;
};

#ifndef _WIN32
// A loopback port where the system takes every connection into its backlog
// and nobody ever reads or answers: a TLS client's hello waits there forever.
class SilentListener {
 public:
  SilentListener();
  ~SilentListener();
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;
  int Port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

#endif

// A loopback port on which nothing listens (for refused connections).
int UnusedLoopbackPort();
// False on a machine (on Windows: the peer's) without IPv6 loopback.
bool CanBindIpv6Loopback();

}  // namespace vantrel
