/*
 * Checks what WinInetFetch hands back: the answer's Set-Cookie values as returned cookies, the
 * response header block, the body whatever the status, redirects followed or left alone, and what
 * remains when the connection cannot open or the send fails. kBlankHeaders, 5000 spaces from the
 * fixture, is what responseHeaders holds in the failure cases when not on Windows. The body is
 * returned as raw bytes and is shown to come back whole for a body of several megabytes.
 */
#include "FetchFixture.h"
#include "support/Platform.h"
#include "text/TextOps.h"

using namespace vantrel;

namespace {

// returned starts as "stale" and is overwritten even when no Set-Cookie arrives, giving ""; names
// match in any case and values are trimmed, so "SET-COOKIE:d=4 " yields "d=4".
TEST_F(WinInetFetchTest, SetCookieLinesBecomeReturnedCookies) {
  struct {
    std::vector<std::string> replyHeaders;
    const char* returned;
  } cases[] = {
      {{"Set-Cookie: a=1; Path=/; HttpOnly", "Set-Cookie: b=2"}, "a=1; b=2"},
      {{"set-cookie: c=3; path=/", "SET-COOKIE:d=4 "}, "c=3; d=4"},
      {{"X-Other: 1"}, ""},
  };
  TestServer server;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.returned);
    server.SetReply({.headers = c.replyHeaders, .body = "page"});
    TextValue returned = "stale";
    TextValue responseHeaders;
    const ByteSet body = WinInetFetch(
        server.Url("/"), {.returnedCookies = &returned, .responseHeaders = &responseHeaders});
    EXPECT_EQ(BytesToText(body), "page");
    EXPECT_EQ(returned, c.returned);
    // The header block starts with the status line and ends with the blank line, CRLF CRLF.
    EXPECT_EQ(LeftText(responseHeaders, 17), "HTTP/1.1 200 OK\r\n");
    EXPECT_EQ(RightText(responseHeaders, 4), "\r\n\r\n");
    EXPECT_FALSE(ContainsText(responseHeaders, "set-cookie"));  // case-sensitive: rewritten
  }
}

// No status check is made: a 404's body "no" comes back as any other; a 302 is followed to "/to",
// and with noRedirect its own body "moved" and its Location line come back instead, leaving to
// with the one request from before.
TEST_F(WinInetFetchTest, StatusIsNotReadAndRedirectsFollowUnlessAsked) {
  TestServer missing, from, to;
  missing.SetReply({.status = 404, .reason = "Not Found", .body = "no"});
  from.SetReply(Reply::Redirect(302, to.Url("/to")));
  to.SetReply({.body = "arrived"});
  EXPECT_EQ(BytesToText(WinInetFetch(missing.Url("/missing"))), "no");
  EXPECT_EQ(BytesToText(WinInetFetch(from.Url("/from"))), "arrived");
  EXPECT_EQ(to.LastRequest().target, "/to");

  TextValue responseHeaders;
  const ByteSet body =
      WinInetFetch(from.Url("/from"), {.responseHeaders = &responseHeaders, .noRedirect = true});
  EXPECT_EQ(BytesToText(body), "moved");
  EXPECT_TRUE(ContainsText(responseHeaders, "\r\nLocation: " + to.Url("/to") + "\r\n"));
  EXPECT_EQ(LeftText(responseHeaders, 12), "HTTP/1.1 302");
  EXPECT_EQ(to.RequestCount(), 1u);
}

// The stand-in never follows a redirect from https to http; WinINet under
// Wine follows it.
TEST_F(WinInetFetchTest, RedirectFromHttpsToHttpIsThePlatformsChoice) {
  // secureDown sends https to http and plainUp sends http to https; only the first differs between
  // builds.
  TestServer secureDown(TestCertKind::Good), plainEnd;
  TestServer plainUp, secureEnd(TestCertKind::Good);
  secureDown.SetReply(Reply::Redirect(302, plainEnd.Url("/plain")));
  plainUp.SetReply(Reply::Redirect(302, secureEnd.Url("/s")));
  secureEnd.SetReply({.body = "secure"});

  plainEnd.SetReply({.body = "plain"});
  TextValue responseHeaders;
  const ByteSet down = WinInetFetch(secureDown.Url("/down"), {.responseHeaders = &responseHeaders});
  if (kOnWindows) {
    EXPECT_EQ(BytesToText(down), "plain");
    EXPECT_EQ(plainEnd.RequestCount(), 1u);
  } else {
    // Not following the downgrade leaves an empty body, the blank header block and plainEnd never
    // reached.
    EXPECT_TRUE(down.empty());
    EXPECT_EQ(responseHeaders, kBlankHeaders);
    EXPECT_EQ(plainEnd.RequestCount(), 0u);
  }

  // The upgrade from http to https is followed in every build.
  EXPECT_EQ(BytesToText(WinInetFetch(plainUp.Url("/up"))), "secure");
}

TEST_F(WinInetFetchTest, FailedSendGivesEmptyBodyAndBlanks) {
  // 10 s limits keep the unreachable cases bounded; TearDown resets them to 0, 0 afterwards.
  SetInternetDefaultTimeouts(10'000, 10'000);
  TestServer untrusted(TestCertKind::Untrusted);
  TestServer wrongHost(TestCertKind::WrongHost);
  const TextValue urls[] = {
      "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + "/",
      "http://no-such-host.invalid/",
      untrusted.Url("/secret"),
      wrongHost.Url("/secret"),
  };
  // A closed loopback port, an unresolvable host and both bad certificates all fail the send;
  // returned then holds the caller's "a=1" merged with no answer cookies.
  for (const TextValue& url : urls) {
    SCOPED_TRACE(url);
    TextValue cookies = "a=1";
    TextValue returned = "stale";
    TextValue responseHeaders;
    const ByteSet body = WinInetFetch(
        url,
        {.cookies = &cookies, .returnedCookies = &returned, .responseHeaders = &responseHeaders});
    EXPECT_TRUE(body.empty());
    // The stand-in's header query fails and leaves the blanks; the platform's
    // gives the empty block of the answer that never came.
    EXPECT_EQ(responseHeaders, kOnWindows ? TextValue("\r\n") : kBlankHeaders);
    EXPECT_EQ(returned, "a=1");  // the merge of the caller's cookies with nothing
    EXPECT_EQ(cookies, "a=1");
  }
  // Certificate failures stop the exchange before any request reaches the server.
  EXPECT_EQ(untrusted.RequestCount(), 0u);
  EXPECT_EQ(wrongHost.RequestCount(), 0u);
}

TEST_F(WinInetFetchTest, UnopenableConnectionWritesNothing) {
  TextValue cookies = "a=1";
  TextValue returned = "keep";
  TextValue headers = "X-Mine: 1";
  TextValue responseHeaders = "keep";
  ByteSet postBytes;
  const ByteSet body = WinInetFetch("http:///no-host", {.method = 1,
                                                        .postData = "d=1",
                                                        .cookies = &cookies,
                                                        .returnedCookies = &returned,
                                                        .headers = &headers,
                                                        .responseHeaders = &responseHeaders,
                                                        .postBytes = &postBytes});
  EXPECT_TRUE(body.empty());
  EXPECT_EQ(cookies, "a=1");
  EXPECT_EQ(returned, "keep");
  EXPECT_EQ(headers, "X-Mine: 1");
  EXPECT_EQ(responseHeaders, "keep");
  EXPECT_TRUE(postBytes.empty());
}

TEST_F(WinInetFetchTest, LargeBodyArrivesWhole) {
  // 3 MiB plus 17 bytes, each i*7 mod 251, so zeros and bytes above 127 appear at many offsets.
  std::string large(3 * 1024 * 1024 + 17, '\0');
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 % 251);
  TestServer server;
  server.SetReply({.body = large});
  const ByteSet body = WinInetFetch(server.Url("/large"));
  ASSERT_EQ(body.size(), large.size());
  // Casting each char to uint8_t makes bytes above 127 compare equal to the unsigned bytes in
  // body.
  EXPECT_TRUE(std::equal(body.begin(), body.end(), large.begin(),
                         [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }));
}

}  // namespace
