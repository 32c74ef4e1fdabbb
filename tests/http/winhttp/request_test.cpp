// What reaches the server: verb, object name, header block, body, cookies,
// credentials and proxy, as the loopback server or proxy recorded them.
#include <gtest/gtest.h>

#include "http/WinHttpFetch.h"
#include "http/winhttp/FetchFixture.h"
#include "platform/codepage/CodePage.h"
#include "support/Platform.h"
#include "support/TestProxy.h"
#include "support/TestServer.h"

using namespace vantrel;

namespace {

using Lines = std::vector<std::string>;

TEST_F(WinHttpFetchTest, UrlOnlySendsTheDefaultBlockInOrder) {
  TestServer server;
  EXPECT_EQ(WinHttpFetch(server.Url("/p")), "ok");
  RecordedRequest r = server.LastRequest();
  EXPECT_EQ(r.requestLine, "GET /p HTTP/1.1");
  EXPECT_EQ(CallerLines(r),
            (Lines{kUserAgentLine, kAcceptLine, kEncodingLine, kLanguageLine, kCacheLine}));
  EXPECT_EQ(r.body, "");
}

TEST_F(WinHttpFetchTest, CallerHeadersAndTheDefaultSearches) {
  struct Case {
    int method;
    TextValue headers;
    Lines block;             // the block built, which the server sees
    Lines wire = {};         // as the server saw it, when a line replaced another
    Lines windowsWire = {};  // where the platform puts the replacing line elsewhere
  };
  const Case cases[] = {
      {1,
       "Content-Type: application/json",
       {"Content-Type: application/json", kUserAgentLine, kAcceptLine, kEncodingLine, kLanguageLine,
        kCacheLine}},
      // The Content-Type search keeps case, so the default line is added; on
      // the wire it replaces the caller's line of the same name: in its place
      // on Linux, at its own on Windows.
      {1,
       "content-type: application/json",
       {"content-type: application/json", kUserAgentLine, kAcceptLine, kEncodingLine, kLanguageLine,
        kFormTypeLine, kCacheLine},
       {kFormTypeLine, kUserAgentLine, kAcceptLine, kEncodingLine, kLanguageLine, kCacheLine},
       {kUserAgentLine, kAcceptLine, kEncodingLine, kLanguageLine, kFormTypeLine, kCacheLine}},
      {1,
       "",
       {kUserAgentLine, kAcceptLine, kEncodingLine, kLanguageLine, kFormTypeLine, kCacheLine}},
      {0,
       "user-agent: X",
       {"user-agent: X", kAcceptLine, kEncodingLine, kLanguageLine, kCacheLine}},
      {0,
       "X-A: 1\r\nUser-Agent:X",
       {"X-A: 1", "User-Agent:X", kUserAgentLine, kAcceptLine, kEncodingLine, kLanguageLine,
        kCacheLine},
       {"X-A: 1", kUserAgentLine, kAcceptLine, kEncodingLine, kLanguageLine, kCacheLine}},
      // A search text found anywhere, not only at a line start.
      {0,
       "X-Note: Accept: none",
       {"X-Note: Accept: none", kUserAgentLine, kEncodingLine, kLanguageLine, kCacheLine}},
  };
  TestServer server;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.headers);
    WinHttpFetch(server.Url("/h"), {.method = c.method, .postData = "k=v", .headers = c.headers});
    RecordedRequest r = server.LastRequest();
    const Lines& wire = kOnWindows && !c.windowsWire.empty() ? c.windowsWire : c.wire;
    EXPECT_EQ(CallerLines(r), wire.empty() ? c.block : wire);
    EXPECT_EQ(r.body, "k=v");
  }
}

TEST_F(WinHttpFetchTest, MethodTable) {
  const std::pair<int, const char*> cases[] = {
      {0, "GET"},    {1, "POST"},  {2, "HEAD"},    {3, "PUT"}, {4, "OPTIONS"},
      {5, "DELETE"}, {6, "TRACE"}, {7, "CONNECT"}, {8, "GET"}, {-1, "GET"},
  };
  TestServer server;
  for (auto [method, verb] : cases) {
    SCOPED_TRACE(method);
    WinHttpFetch(server.Url("/m"), {.method = method});
    EXPECT_EQ(server.LastRequest().method, verb);
  }
}

// The bytes go out with their length whatever the verb, HEAD included, and a
// HEAD answer still ends at its header block.
TEST_F(WinHttpFetchTest, BodyIsSentWhateverTheMethod) {
  struct Case {
    int method;
    const char* verb;
    TextValue postData;
  };
  const Case cases[] = {
      {0, "GET", "payload"},
      {0, "GET", ""},
      {2, "HEAD", "payload"},
      {2, "HEAD", ""},
  };
  TestServer server;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verb + (" with \"" + c.postData + "\""));
    TextValue status;
    const TextValue body = WinHttpFetch(
        server.Url("/b"), {.method = c.method, .postData = c.postData, .status = &status});
    EXPECT_EQ(status, "200 OK");
    EXPECT_EQ(body, c.method == 2 ? "" : "ok");
    RecordedRequest r = server.LastRequest();
    EXPECT_EQ(r.method, c.verb);
    EXPECT_EQ(r.body, c.postData);
    if (c.postData.empty())
      EXPECT_EQ(r.HeaderCount("Content-Length"), 0);
    else
      EXPECT_EQ(r.Header("Content-Length"), std::to_string(c.postData.size()));
  }
}

TEST_F(WinHttpFetchTest, CookiesGivenGivenEmptyOrNotGiven) {
  TestServer server;
  {
    TextValue cookies = "a=1";
    WinHttpFetch(server.Url("/c"), {.cookies = &cookies});
    EXPECT_EQ(CallerLines(server.LastRequest()).back(), "Cookie: a=1");
  }
  {
    TextValue empty;
    WinHttpFetch(server.Url("/c"), {.cookies = &empty});
    EXPECT_EQ(server.LastRequest().HeaderCount("Cookie"), 0);
  }
  {
    WinHttpFetch(server.Url("/c"));
    EXPECT_EQ(server.LastRequest().HeaderCount("Cookie"), 0);
  }
  {
    TextValue cookies = "a=1";
    WinHttpFetch(server.Url("/c"), {.cookies = &cookies, .headers = "cookie: mine=1"});
    EXPECT_EQ(server.LastRequest().HeaderCount("Cookie"), 1);
    EXPECT_EQ(server.LastRequest().Header("Cookie"), "mine=1");
  }
}

// "/start" sets the cookie hop=1 and redirects to "/end" on the same server.
void SetCookieAndRedirect(TestServer& server) {
  Reply reply = Reply::Redirect(302, server.Url("/end"));
  reply.headers.push_back("Set-Cookie: hop=1; Path=/");
  server.SetReplyFor("/start", reply);
}

// Cookies a redirect sets reach its target only when the request keeps
// WinHTTP's own cookie store, that is when the caller gave cookies.
TEST_F(WinHttpFetchTest, OwnCookieStoreFollowsTheCookiesOption) {
  TestServer server;
  SetCookieAndRedirect(server);
  TextValue empty;
  EXPECT_EQ(WinHttpFetch(server.Url("/start"), {.cookies = &empty}), "ok");
  EXPECT_EQ(server.LastRequest().target, "/end");
  EXPECT_EQ(server.LastRequest().Header("Cookie"), "hop=1");
  EXPECT_EQ(WinHttpFetch(server.Url("/start")), "ok");
  EXPECT_EQ(server.LastRequest().HeaderCount("Cookie"), 0);
  // Nothing is kept from one call to the next.
  TextValue again;
  EXPECT_EQ(WinHttpFetch(server.Url("/end"), {.cookies = &again}), "ok");
  EXPECT_EQ(server.LastRequest().HeaderCount("Cookie"), 0);
}

TEST_F(WinHttpFetchTest, ObjectName) {
  TestServer server;
  const std::pair<std::string, std::string> cases[] = {
      {"/a/b?x=1", "/a/b?x=1"},
      {"?x=1", "/"},  // a query straight after the host is not sent
      {"", "/"},
      {"//twice/", "//twice/"},
      {"/sp ace?q=a b", "/sp%20ace?q=a%20b"},
  };
  for (const auto& [suffix, target] : cases) {
    SCOPED_TRACE(suffix);
    WinHttpFetch(server.BaseUrl() + suffix);
    EXPECT_EQ(server.LastRequest().target, target);
  }
}

TEST_F(WinHttpFetchTest, CallersBodyLinesAreSentWithoutABody) {
  TestServer server;
  for (int method : {0, 2, 4, 5}) {
    SCOPED_TRACE(method);
    WinHttpFetch(server.Url("/nb"),
                 {.method = method, .headers = "Content-Type: text/plain\r\nContent-Length: 0"});
    const RecordedRequest r = server.LastRequest();
    EXPECT_EQ(r.HeaderCount("Content-Type"), 1);
    EXPECT_EQ(r.Header("Content-Type"), "text/plain");
    EXPECT_EQ(r.HeaderCount("Content-Length"), 1);
    EXPECT_EQ(r.Header("Content-Length"), "0");
    EXPECT_EQ(r.body, "");
  }
}

TEST_F(WinHttpFetchTest, RedirectCarriesOneCookieLine) {
  TestServer server;
  SetCookieAndRedirect(server);
  // One line either way; the stand-in puts its store's cookie first, the
  // platform the caller's line.
  const struct {
    const char* cookies;
    const char* headers;
    const char* cookieLine;
    const char* windowsCookieLine;
  } cases[] = {
      {"a=1", "", "hop=1; a=1", "a=1; hop=1"},
      {"a=1; b=2", "", "hop=1; a=1; b=2", "a=1; b=2; hop=1"},
      {"a=1", "Cookie: mine=1", "hop=1; mine=1", "mine=1; hop=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cookies);
    TextValue cookies = c.cookies;
    EXPECT_EQ(WinHttpFetch(server.Url("/start"), {.cookies = &cookies, .headers = c.headers}),
              "ok");
    const RecordedRequest r = server.LastRequest();
    EXPECT_EQ(r.target, "/end");
    EXPECT_EQ(r.HeaderCount("Cookie"), 1);
    EXPECT_EQ(r.Header("Cookie"), kOnWindows ? c.windowsCookieLine : c.cookieLine);
  }
}

// A megabyte of header lines: the stand-in's transport refuses to send it;
// the platform sends it.
TEST_F(WinHttpFetchTest, HugeHeaderBlockIsThePlatformsToSendOrRefuse) {
  TestServer server;
  const std::string big(1 << 20, 'v');
  TextValue cookies = "a=" + big;
  const WinHttpFetchParams cases[] = {{.cookies = &cookies}, {.headers = "X-Big: " + big}};
  for (WinHttpFetchParams params : cases) {
    TextValue status;
    params.status = &status;
    EXPECT_EQ(WinHttpFetch(server.Url("/"), params), kOnWindows ? "ok" : "");
    EXPECT_EQ(status, kOnWindows ? TextValue("200 OK") : GbkFromUtf8("711 发送请求失败!"));
  }
  EXPECT_EQ(server.RequestCount(), kOnWindows ? 2u : 0u);
}

TEST_F(WinHttpFetchTest, ServerCredentialsOnlyWithBothHalves) {
  TestServer server;
  WinHttpFetch(server.Url("/auth"), {.userName = "user", .password = "pass"});
  EXPECT_EQ(server.LastRequest().Header("Authorization"), "Basic dXNlcjpwYXNz");

  TextValue status;
  EXPECT_EQ(WinHttpFetch(server.Url("/auth"), {.userName = "user", .status = &status}), "ok");
  EXPECT_EQ(status, "200 OK");
  EXPECT_EQ(server.LastRequest().HeaderCount("Authorization"), 0);
  WinHttpFetch(server.Url("/auth"), {.password = "pass"});
  EXPECT_EQ(server.LastRequest().HeaderCount("Authorization"), 0);
}

// A plain URL goes through the proxy list's "http=" entry. WinHTTP under
// Wine 8.0 does not take such an entry: the send fails and nothing is sent.
TEST_F(WinHttpFetchTest, PlainUrlThroughTheProxyUsesTheHttpEntry) {
  TestServer server;
  TestProxy proxy;
  TextValue status;
  const TextValue body =
      WinHttpFetch(server.Url("/via?x=1"), {.proxy = proxy.Address(), .status = &status});
  if (kOnWindows) {
    EXPECT_EQ(body, "");
    EXPECT_EQ(status, GbkFromUtf8("711 发送请求失败!"));
    EXPECT_EQ(proxy.RequestCount() + server.RequestCount(), 0u);
    return;
  }
  EXPECT_EQ(body, "ok");
  EXPECT_EQ(proxy.LastRequest().requestLine, "GET " + server.Url("/via?x=1") + " HTTP/1.1");
  EXPECT_EQ(server.LastRequest().target, "/via?x=1");
}

TEST_F(WinHttpFetchTest, SecureUrlThroughTheProxyTunnels) {
  TrustTestCa();
  TestServer server(TestCertKind::Good);
  TestProxy proxy;
  EXPECT_EQ(WinHttpFetch(server.Url("/s"), {.proxy = proxy.Address()}), "ok");
  EXPECT_EQ(proxy.LastRequest().method, "CONNECT");
  EXPECT_EQ(proxy.LastRequest().target, server.BaseUrl().substr(std::string("https://").size()));
  EXPECT_TRUE(server.LastRequest().tls);
  // Inside the tunnel WinHTTP under Wine keeps the proxy's absolute form.
  EXPECT_EQ(server.LastRequest().target, kOnWindows ? server.Url("/s") : "/s");
}

// Over the "http=" entry, which WinHTTP under Wine does not take (above):
// there nothing goes out, credentials or not.
TEST_F(WinHttpFetchTest, ProxyCredentials) {
  TestServer server;
  TestProxy proxy;
  proxy.RequireCredentials("pu", "pp");
  TextValue status;
  if (kOnWindows) {
    EXPECT_EQ(WinHttpFetch(server.Url("/p"), {.proxy = proxy.Address(),
                                              .proxyUserName = "pu",
                                              .proxyPassword = "pp",
                                              .status = &status}),
              "");
    EXPECT_EQ(status, GbkFromUtf8("711 发送请求失败!"));
    EXPECT_EQ(proxy.RequestCount() + server.RequestCount(), 0u);
    return;
  }
  WinHttpFetch(server.Url("/p"), {.proxy = proxy.Address(), .status = &status});
  EXPECT_EQ(status.substr(0, 3), "407");
  EXPECT_EQ(server.RequestCount(), 0u);

  // One half alone sets nothing.
  WinHttpFetch(server.Url("/p"),
               {.proxy = proxy.Address(), .proxyUserName = "pu", .status = &status});
  EXPECT_EQ(status.substr(0, 3), "407");

  EXPECT_EQ(WinHttpFetch(server.Url("/p"), {.proxy = proxy.Address(),
                                            .proxyUserName = "pu",
                                            .proxyPassword = "pp",
                                            .status = &status}),
            "ok");
  EXPECT_EQ(status, "200 OK");
  EXPECT_EQ(proxy.LastRequest().Header("Proxy-Authorization"), "Basic cHU6cHA=");
  EXPECT_EQ(server.LastRequest().HeaderCount("Proxy-Authorization"), 0);
}

// Failures the platform reports: a URL it cannot crack, a port nobody serves.
TEST_F(WinHttpFetchTest, UrlThatDoesNotCrack) {
  for (const char* url : {"", "ftp://127.0.0.1/", "127.0.0.1/x", "http://127.0.0.1:99999/"}) {
    TextValue status;
    EXPECT_EQ(WinHttpFetch(url, {.status = &status}), "");
    EXPECT_EQ(status, GbkFromUtf8("701 解析URL地址失败!")) << url;
  }
}

TEST_F(WinHttpFetchTest, NothingListeningFailsTheSend) {
  TextValue status;
  const std::string url = "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + "/";
  EXPECT_EQ(WinHttpFetch(url, {.status = &status}), "");
  EXPECT_EQ(status, GbkFromUtf8("711 发送请求失败!"));
}

}  // namespace
