/*
 * Tests how HTTP transfers go through a proxy and how cookies are kept between requests. Plain
 * http requests reach the proxy with the full URL in the request line, while https requests open a
 * CONNECT tunnel and carry the caller's lines inside it. Proxy credentials stay with the proxy,
 * and Basic server credentials go out on the first request. The cookie modes differ in lifetime:
 * None keeps nothing, PrivateStore lasts for one FetchAll including its redirect hops, and
 * ProcessStore is shared by all requests and threads until ClearProcessCookies. Tests that use
 * ProcessStore clear it first and last, so cookies from other tests never reach their
 * expectations.
 */
#include <gtest/gtest.h>

#include <thread>

#include "FetchAll.h"
#include "support/TestProxy.h"
#include "support/TestServer.h"

using namespace vantrel;

namespace {

TEST(HttpTransferProxy, PlainRequestsGoInAbsoluteFormAndTlsThroughATunnel) {
  // Called before any fetch reaches the server built with TestCertKind::Good.
  TrustTestCa();
  TestProxy proxy;
  TestServer plain;
  TestServer secure(TestCertKind::Good);
  secure.SetReply({.body = "through the tunnel"});

  // The origin should see the origin-form target "/p?q=1", while the proxy sees the absolute URL.
  HttpRequest request = TestRequest(plain.Url("/p?q=1"));
  request.proxy = proxy.Address();
  request.headerLines = {"X-Mine: 1"};
  EXPECT_EQ(FetchAll(request).body, "ok");
  RecordedRequest relayed = proxy.LastRequest();
  // Absolute form: the request line carries the whole URL, because the proxy must learn the target
  // from it.
  EXPECT_EQ(relayed.requestLine, "GET " + plain.Url("/p?q=1") + " HTTP/1.1");
  EXPECT_EQ(relayed.Header("X-Mine"), "1");
  EXPECT_EQ(plain.LastRequest().requestLine, "GET /p?q=1 HTTP/1.1");

  // Only the URL changes, so the proxy and the X-Mine line carry over to the https fetch.
  request.url = secure.Url("/s");
  EXPECT_EQ(FetchAll(request).body, "through the tunnel");
  std::string authority = "127.0.0.1:" + std::to_string(secure.Port());
  // The tunnel request names only host:port; the path "/s" travels inside the tunnel.
  EXPECT_EQ(proxy.LastRequest().requestLine, "CONNECT " + authority + " HTTP/1.1");
  EXPECT_FALSE(proxy.LastRequest().Header("X-Mine"));  // the tunnel request carries no own lines
  // The caller's lines do reach the origin, inside the tunnel.
  EXPECT_EQ(secure.LastRequest().Header("X-Mine"), "1");
}

TEST(HttpTransferProxy, ProxyCredentialsGoToTheProxyOnly) {
  TrustTestCa();
  TestProxy proxy;
  // Until these credentials arrive, the proxy answers 407 and forwards nothing.
  proxy.RequireCredentials("pu", "pp");
  TestServer plain;
  TestServer secure(TestCertKind::Good);

  // Each route is checked: a relayed plain request and a CONNECT for https both need
  // Proxy-Authorization.
  for (TestServer* server : {&plain, &secure}) {
    HttpRequest request = TestRequest(server->Url("/"));
    request.proxy = proxy.Address();
    Outcome refused = FetchAll(request);
    // sent stays true for a 407, because the proxy's answer comes back as the outcome's status
    // rather than as an error.
    EXPECT_TRUE(refused.sent) << server->BaseUrl();
    EXPECT_EQ(refused.status, 407) << server->BaseUrl();
    // The refusal happened at the proxy, so the origin has seen no request yet.
    EXPECT_EQ(server->RequestCount(), 0u);

    request.proxyCredentials = HttpCredentials{"pu", "pp"};
    Outcome passed = FetchAll(request);
    EXPECT_EQ(passed.status, 200) << server->BaseUrl();
    // For the secure server, the proxy's last request is the CONNECT, so the header is checked
    // there.
    EXPECT_EQ(proxy.LastRequest().Header("Proxy-Authorization"), "Basic cHU6cHA=");
    // Whichever route was taken, the origin never receives the proxy's credentials.
    EXPECT_FALSE(server->LastRequest().Header("Proxy-Authorization"));
  }
}

TEST(HttpTransferCredentials, BasicCredentialsAreSentAtOnce) {
  TestServer server;
  HttpRequest request = TestRequest(server.Url("/"));
  request.serverCredentials = HttpCredentials{"user", "p:ss"};
  FetchAll(request);
  // One request only: the credentials are not held back until a 401 challenge.
  EXPECT_EQ(server.RequestCount(), 1u);
  EXPECT_EQ(server.LastRequest().Header("Authorization"), "Basic dXNlcjpwOnNz");
}

// Sets a cookie on /set and answers anything else with the Cookie line it got.
void CookieEcho(TestServer& server) {
  // The handler records nothing and only echoes, so each assertion below reads the Cookie line
  // from the reply body.
  server.SetHandler([](const RecordedRequest& request) {
    if (request.target == "/set") {
      return Reply{.headers = {"Set-Cookie: a=1; Path=/", "Set-Cookie: b=2"}, .body = "set"};
    }
    if (request.target == "/set-and-go") {
      Reply reply = Reply::Redirect(302, "/show");
      reply.headers.push_back("Set-Cookie: hop=1");
      return reply;
    }
    // With no Cookie line, the reply body is "none", which the cookie tests compare against.
    return Reply{.body = request.Header("Cookie").value_or("none")};
  });
}

TEST(HttpTransferCookies, EachModeKeepsCookiesWhereItShould) {
  TestServer server;
  CookieEcho(server);
  // Builds a fresh request on each call, so only the cookie mode differs between calls.
  auto with = [&](const char* path, CookieMode mode) {
    HttpRequest request = TestRequest(server.Url(path));
    request.cookies = mode;
    return FetchAll(request).body;
  };
  // Clearing first keeps cookies left by another test from turning an expected "none" into a
  // value.
  ClearProcessCookies();

  // The default mode is used here; the None checks below then show that nothing was kept for them.
  FetchAll(TestRequest(server.Url("/set")));
  EXPECT_EQ(with("/show", CookieMode::None), "none");
  // In None mode, the hop cookie set with the 302 is not sent on to /show.
  EXPECT_EQ(with("/set-and-go", CookieMode::None), "none");

  // PrivateStore lives for one FetchAll, so the cookie set on the redirect reaches the hop target.
  EXPECT_EQ(with("/set-and-go", CookieMode::PrivateStore), "hop=1");  // kept across the hop
  EXPECT_EQ(with("/show", CookieMode::PrivateStore), "none");         // and gone afterwards

  // Stores a=1 and b=2 in the process store, where later requests in that mode find them.
  with("/set", CookieMode::ProcessStore);
  // The expected string also fixes the order in which the store emits the two cookies.
  EXPECT_EQ(with("/show", CookieMode::ProcessStore), "b=2; a=1");
  // A private store starts empty and does not read the process store.
  EXPECT_EQ(with("/show", CookieMode::PrivateStore), "none");
  ClearProcessCookies();
  EXPECT_EQ(with("/show", CookieMode::ProcessStore), "none");
}

TEST(HttpTransferCookies, TheProcessStoreServesSeveralThreadsAtOnce) {
  TestServer server;
  server.SetHandler([](const RecordedRequest& request) {
    // Each target names its own cookie; for example, "/17" sets c17=1.
    return Reply{.headers = {"Set-Cookie: c" + request.target.substr(1) + "=1"}};
  });
  ClearProcessCookies();
  std::vector<std::thread> threads;
  // Four threads each make ten requests, and t*10+i gives names c0 to c39 with no repeats (t=3,
  // i=9 gives 39).
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 10; ++i) {
        HttpRequest request = TestRequest(server.Url("/" + std::to_string(t * 10 + i)));
        request.cookies = CookieMode::ProcessStore;
        FetchAll(request);
      }
    });
  }
  // Every thread must finish before the probe, or some cookies may not be stored yet.
  for (std::thread& thread : threads) thread.join();
  // Every cookie set by any thread is in the one store.
  HttpRequest probe = TestRequest(server.Url("/probe"));
  probe.cookies = CookieMode::ProcessStore;
  FetchAll(probe);
  // value_or("") means a missing header makes every find below fail rather than throw.
  std::string sent = server.LastRequest().Header("Cookie").value_or("");
  // Checks that each of the 40 names is present; their order is left unchecked.
  for (int n = 0; n < 40; ++n) {
    EXPECT_NE(sent.find("c" + std::to_string(n) + "=1"), std::string::npos) << n;
  }
  // Leaves the shared store empty for later tests.
  ClearProcessCookies();
}

}  // namespace
