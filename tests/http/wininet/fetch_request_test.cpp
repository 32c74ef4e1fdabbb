/*
 * Checks the request WinInetFetch puts on the wire, as TestServer and TestProxy record it: the
 * verb and body chosen by the method number, the default Accept, Referer and Accept-Language lines
 * and their order, the User-Agent, the Cookie line and its merge with the answer's Set-Cookie
 * values, the process cookie store, and routing through a proxy or to an IPv6 host. Every test
 * runs under WinInetFetchTest, which clears the process cookies and trusts the test CA first.
 * Where kOnWindows appears, the platform library and the other builds give different results and
 * both are pinned down.
 */
#include <algorithm>

#include "FetchFixture.h"
#include "support/Platform.h"
#include "support/TestProxy.h"
#include "text/TextOps.h"

using namespace vantrel;

namespace {

// Over both http and https the defaults hold: the headers text is filled with the three default
// lines joined by CRLF, with the URL itself as Referer and no trailing CRLF, and no Cookie,
// Content-Type or body goes out.
TEST_F(WinInetFetchTest, GetWithEverythingLeftOut) {
  for (bool secure : {false, true}) {
    SCOPED_TRACE(secure ? "https" : "http");
    TestServer server = secure ? TestServer(TestCertKind::Good) : TestServer();
    const TextValue url = server.Url("/track/A1?x=1");
    TextValue headers;

    const ByteSet body = WinInetFetch(url, {.headers = &headers});

    EXPECT_EQ(BytesToText(body), "ok");
    EXPECT_EQ(headers, "Accept: */*\r\nReferer: " + url + "\r\nAccept-Language: zh-cn");
    const RecordedRequest request = server.LastRequest();
    EXPECT_EQ(request.requestLine, "GET /track/A1?x=1 HTTP/1.1");  // origin form: no proxy
    EXPECT_EQ(request.tls, secure);
    EXPECT_EQ(request.Header("User-Agent"), kDefaultAgent);
    const std::vector<int> positions =
        LinePositions(request, {"Accept: */*", "Referer: " + url, "Accept-Language: zh-cn"});
    // A missing line has position -1, so the first clause fails for it; the strict increases
    // require Accept, then Referer, then Accept-Language among the sent lines.
    EXPECT_TRUE(positions[0] >= 0 && positions[0] < positions[1] && positions[1] < positions[2]);
    EXPECT_EQ(request.HeaderCount("Cookie"), 0);
    EXPECT_EQ(request.HeaderCount("Content-Type"), 0);
    EXPECT_EQ(request.body, "");
  }
}

// One method case: the method number and postData, the postBytes passed in, the verb and body
// expected on the wire, whether the form Content-Type is sent, and the postBytes text expected
// after the call.
struct BodyCase {
  const char* name;
  int method;
  const char* postData;
  const char* postBytes;
  const char* verb;
  const char* sentBody;
  bool formContentType;
  const char* postBytesAfter;
};

// Inherits WinInetFetchTest, so each parameter case also starts with a cleared cookie store.
class WinInetFetchBody : public WinInetFetchTest, public testing::WithParamInterface<BodyCase> {};

TEST_P(WinInetFetchBody, MethodAndBody) {
  const BodyCase& c = GetParam();
  TestServer server;
  ByteSet postBytes = TextToBytes(c.postBytes);

  WinInetFetch(server.Url("/form"),
               {.method = c.method, .postData = c.postData, .postBytes = &postBytes});

  const RecordedRequest request = server.LastRequest();
  EXPECT_EQ(request.method, c.verb);
  EXPECT_EQ(request.body, c.sentBody);
  EXPECT_EQ(request.Header("Content-Type") == "application/x-www-form-urlencoded",
            c.formContentType);
  // postBytes is written back with the body that went out, so "a=1&b=2" appears there even though
  // it was passed empty.
  EXPECT_EQ(BytesToText(postBytes), c.postBytesAfter);
}

// Method 1 is POST, 2 HEAD, 3 PUT and 5 DELETE, while 0, -1 and 9 all give a GET with no body;
// non-empty postBytes wins over postData ("raw" over "a=1"), and only POST gets the form
// Content-Type.
INSTANTIATE_TEST_SUITE_P(
    Cases, WinInetFetchBody,
    testing::Values(BodyCase{"Method9IsGet", 9, "a=1", "", "GET", "", false, ""},
                    BodyCase{"MinusOneIsGet", -1, "a=1", "", "GET", "", false, ""},
                    BodyCase{"GetSendsNoBody", 0, "a=1", "", "GET", "", false, ""},
                    BodyCase{"PostData", 1, "a=1&b=2", "", "POST", "a=1&b=2", true, "a=1&b=2"},
                    BodyCase{"PostBytesWin", 1, "a=1", "raw", "POST", "raw", true, "raw"},
                    BodyCase{"EmptyPost", 1, "", "", "POST", "", true, ""},
                    BodyCase{"PutHasNoFormType", 3, "x=1", "", "PUT", "x=1", false, "x=1"},
                    BodyCase{"Delete", 5, "", "gone", "DELETE", "gone", false, "gone"},
                    BodyCase{"HeadSendsItsBody", 2, "h=1", "", "HEAD", "h=1", false, "h=1"}),
    [](const testing::TestParamInfo<BodyCase>& info) { return info.param.name; });

// A default line is skipped only when the caller's headers hold the same name in exactly its usual
// spelling; then the headers text comes back unchanged and the caller's values are the ones sent.
TEST_F(WinInetFetchTest, DefaultLinesAreAddedOnlyForExactNames) {
  TestServer server;
  const TextValue url = server.Url("/h");
  const TextValue exact =
      "Accept: text/html\r\nReferer: http://elsewhere/\r\nAccept-Language: en\r\n"
      "Content-Type: text/plain";
  TextValue headers = exact;
  WinInetFetch(url, {.method = 1, .headers = &headers});
  EXPECT_EQ(headers, exact);
  RecordedRequest request = server.LastRequest();
  EXPECT_EQ(request.HeaderCount("Accept"), 1);
  EXPECT_EQ(request.Header("Referer"), "http://elsewhere/");
  EXPECT_EQ(request.Header("Content-Type"), "text/plain");

  // "accept" and "CONTENT-TYPE" do not count as present, so all three defaults and, for this POST,
  // the form Content-Type are appended after the caller's lines.
  headers = "accept: text/html\r\nCONTENT-TYPE: text/plain";
  WinInetFetch(url, {.method = 1, .headers = &headers});
  EXPECT_EQ(headers,
            "accept: text/html\r\nCONTENT-TYPE: text/plain\r\nAccept: */*\r\nReferer: " + url +
                "\r\nAccept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded");
  request = server.LastRequest();
  // The platform lets a later line replace one of the same name, whatever
  // its letter case; the stand-in sends both.
  const int sameName = kOnWindows ? 1 : 2;
  // On Windows one line of each name reaches the server; otherwise both the caller's and the
  // appended line do.
  EXPECT_EQ(request.HeaderCount("Accept"), sameName);
  EXPECT_EQ(request.HeaderCount("Content-Type"), sameName);
}

// The agent comes from a User-Agent line in the caller's headers, its name in any letter case and
// its value trimmed, so "  Probe/2.0 " sends "Probe/2.0"; exactly one User-Agent line goes out in
// place of the default.
TEST_F(WinInetFetchTest, UserAgentFromTheHeaders) {
  struct {
    const char* headers;
    const char* agent;
  } cases[] = {
      {"User-Agent: Probe/1.0", "Probe/1.0"},
      {"user-AGENT:  Probe/2.0 ", "Probe/2.0"},
      // The value of that line alone, not of the block's first ":".
      {"X-Trace: 1\r\nuser-agent: Probe/3.0", "Probe/3.0"},
  };
  TestServer server;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.headers);
    TextValue headers = c.headers;
    EXPECT_EQ(BytesToText(WinInetFetch(server.Url("/ua"), {.headers = &headers})), "ok");
    const RecordedRequest request = server.LastRequest();
    EXPECT_EQ(request.Header("User-Agent"), c.agent);
    EXPECT_EQ(request.HeaderCount("User-Agent"), 1);
    // The caller's lines stay in the headers text; defaults may be appended after them.
    EXPECT_TRUE(ContainsText(headers, c.headers));
  }
}

// Empty cookies send no Cookie line; "a=1; b=2" goes out as given and merges with the answer's b=3
// into "b=3; a=1"; a leading "Cookie: " is stripped from the sent value, and that case's merge is
// not checked.
TEST_F(WinInetFetchTest, GivenCookiesAreSentAndMerged) {
  TestServer server;
  server.SetReply({.headers = {"Set-Cookie: b=3; Path=/"}});
  struct {
    const char* cookies;
    const char* cookieLine;  // nullptr: no Cookie line
    const char* merged;
  } cases[] = {
      {"", nullptr, "b=3"},
      {"a=1; b=2", "a=1; b=2", "b=3; a=1"},
      {"Cookie: a=1", "a=1", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cookies);
    TextValue cookies = c.cookies;
    TextValue returned;
    WinInetFetch(server.Url("/c"), {.cookies = &cookies, .returnedCookies = &returned});
    const RecordedRequest request = server.LastRequest();
    if (c.cookieLine) {
      EXPECT_EQ(request.HeaderCount("Cookie"), 1);
      EXPECT_EQ(request.Header("Cookie"), c.cookieLine);
    } else {
      EXPECT_EQ(request.HeaderCount("Cookie"), 0);
    }
    if (c.merged) {
      EXPECT_EQ(returned, c.merged);
      EXPECT_EQ(cookies, c.merged);
    }
  }
}

// With no cookies argument the process store keeps p=1 from the first answer and sends it with the
// second request; given cookie text, even empty, replaces the store, so no Cookie line goes out,
// while returned still gets p=1 from the answer and cookies stays empty with autoMergeCookies off.
TEST_F(WinInetFetchTest, ProcessCookieStoreOnlyWhenCookiesLeftOut) {
  TestServer server;
  server.SetReply({.headers = {"Set-Cookie: p=1; Path=/"}});
  WinInetFetch(server.Url("/first"));
  WinInetFetch(server.Url("/second"));
  EXPECT_EQ(server.LastRequest().Header("Cookie"), "p=1");

  TextValue cookies;
  TextValue returned;
  WinInetFetch(server.Url("/third"),
               {.cookies = &cookies, .returnedCookies = &returned, .autoMergeCookies = false});
  EXPECT_EQ(server.LastRequest().HeaderCount("Cookie"), 0);
  EXPECT_EQ(returned, "p=1");
  EXPECT_EQ(cookies, "");
}

// Plain http reaches the proxy with the full URL in the request line while the server sees the
// origin form; https opens a CONNECT tunnel to host:port and the TLS session runs to the server
// itself, so the proxy records two requests.
TEST_F(WinInetFetchTest, ProxyCarriesHttpAndHttps) {
  TestProxy proxy;
  TestServer plain;
  TestServer secure(TestCertKind::Good);

  const TextValue plainUrl = plain.Url("/p?q=1");
  EXPECT_EQ(BytesToText(WinInetFetch(plainUrl, {.proxy = proxy.Address()})), "ok");
  EXPECT_EQ(proxy.LastRequest().requestLine, "GET " + plainUrl + " HTTP/1.1");
  EXPECT_EQ(plain.LastRequest().requestLine, "GET /p?q=1 HTTP/1.1");

  EXPECT_EQ(BytesToText(WinInetFetch(secure.Url("/s"), {.proxy = proxy.Address()})), "ok");
  const std::string authority = secure.BaseUrl().substr(std::string("https://").size());
  EXPECT_EQ(proxy.LastRequest().requestLine, "CONNECT " + authority + " HTTP/1.1");
  EXPECT_TRUE(secure.LastRequest().tls);
  EXPECT_EQ(proxy.RequestCount(), 2u);
}

// Skipped where ::1 cannot be bound; the Host header must keep the brackets and port, and the
// colon inside "/a:b/c" must not be taken for a port separator.
TEST_F(WinInetFetchTest, BracketedIpv6HostIsReached) {
  if (!CanBindIpv6Loopback())
    GTEST_SKIP() << "no IPv6 loopback (::1) on this machine";
  TestServer server(std::nullopt, Loopback::V6);
  const std::string authority = "[::1]:" + std::to_string(server.Port());
  for (const char* path : {"/p", "/a:b/c?x=1"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(BytesToText(WinInetFetch(server.Url(path))), "ok");
    const RecordedRequest request = server.LastRequest();
    EXPECT_EQ(request.requestLine, "GET " + std::string(path) + " HTTP/1.1");
    EXPECT_EQ(request.Header("Host"), authority);
  }
}

}  // namespace
