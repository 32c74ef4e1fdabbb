// What the caller gets back: status text, header block, cookies, Location,
// raw bytes and the body text, including the meta-charset decode.
#include <gtest/gtest.h>

#include <chrono>

#include "http/WinHttpFetch.h"
#include "http/winhttp/FetchFixture.h"
#include "platform/codepage/CodePage.h"
#include "platform/com/Com.h"
#include "support/Platform.h"
#include "support/TestServer.h"
#include "text/TextOps.h"

using namespace vantrel;

namespace {

// Copies each char of the text into a ByteSet, so the expected raw bytes can be compared directly
// with what the fetch wrote to responseBytes.
ByteSet Bytes(std::string_view text) {
  return ByteSet(text.begin(), text.end());
}

// A 404 answer still returns its body as text; the status holds code and reason, and the header
// block begins with the status line and carries Content-Length 7 for the seven-byte body
// "missing".
TEST_F(WinHttpFetchTest, StatusTextAndBodyWhateverTheCode) {
  TestServer server;
  server.SetReply({.status = 404, .reason = "Not Found", .body = "missing"});
  TextValue status, headers;
  EXPECT_EQ(WinHttpFetch(server.Url("/x"), {.responseHeaders = &headers, .status = &status}),
            "missing");
  EXPECT_EQ(status, "404 Not Found");
  // rfind with start position 0 can only match at offset 0, so this is a prefix check.
  EXPECT_EQ(headers.rfind("HTTP/1.1 404 Not Found\r\n", 0), 0u);
  EXPECT_NE(headers.find("\r\nContent-Length: 7\r\n"), std::string::npos);
}

// Each case gives the Set-Cookie lines of one answer and the returned cookie text expected from
// them: the name is matched whatever its letter case and spacing, only name=value before the first
// ";" is kept, and several cookies are joined with "; ".
TEST_F(WinHttpFetchTest, SetCookieLinesAreCollected) {
  struct Case {
    std::vector<std::string> lines;
    TextValue returned;
  };
  const Case cases[] = {
      {{"Set-Cookie: a=1; Path=/", "set-cookie: b=2"}, "a=1; b=2"},
      {{"Set-Cookie: c=3"}, "c=3"},
      {{"SET-COOKIE:  d=4 ;Path=/"}, "d=4"},
      {{"Access-Control-Expose-Headers: Set-Cookie"}, "Access-Control-Expose-Headers: Set-Cookie"},
      {{"X-Other: 1"}, ""},
  };
  TestServer server;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.returned);
    server.SetReply({.headers = c.lines});
    TextValue returned, headers;
    WinHttpFetch(server.Url("/"), {.returnedCookies = &returned, .responseHeaders = &headers});
    EXPECT_EQ(returned, c.returned);
    // Removing the usual spelling first leaves any remaining match in another letter case, so the
    // check fails if a Set-Cookie name reaches the header block unrewritten.
    EXPECT_FALSE(ContainsText(ReplaceText(headers, "Set-Cookie", ""), "set-cookie", true))
        << "every Set-Cookie name rewritten in its usual case";
  }
}

// The request carries the caller's text unchanged; in the merge the answer's cookies come first,
// and sid, answered with the value "deleted", drops out, so "sid=1; x=2" plus "sid=deleted", "n=5"
// gives "n=5; x=2", written to both returned and cookies.
TEST_F(WinHttpFetchTest, ResponseCookiesMergeIntoTheCallersText) {
  TestServer server;
  server.SetReply({.headers = {"Set-Cookie: sid=deleted; Path=/", "Set-Cookie: n=5"}});
  TextValue cookies = "sid=1; x=2", returned;
  WinHttpFetch(server.Url("/"), {.cookies = &cookies, .returnedCookies = &returned});
  EXPECT_EQ(server.LastRequest().Header("Cookie"), "sid=1; x=2");
  EXPECT_EQ(returned, "n=5; x=2");
  EXPECT_EQ(cookies, "n=5; x=2");

  // With autoMergeCookies off, returned holds the answer's own cookies in arrival order, the
  // deleted one included, and the caller's text is left alone.
  cookies = "sid=1; x=2";
  returned.clear();
  WinHttpFetch(server.Url("/"),
               {.cookies = &cookies, .returnedCookies = &returned, .autoMergeCookies = false});
  EXPECT_EQ(returned, "sid=deleted; n=5");
  EXPECT_EQ(cookies, "sid=1; x=2");
}

// Followed, the redirect yields the final server's body and status, and location keeps its old
// value; with noRedirect the 302's own body and Location come back, and moved still shows only the
// first call's request.
TEST_F(WinHttpFetchTest, RedirectsFollowedOrHandedBack) {
  TestServer old, moved;
  old.SetReply(Reply::Redirect(302, moved.Url("/new")));
  moved.SetReply({.body = "new"});
  TextValue location = "keep", status;
  EXPECT_EQ(WinHttpFetch(old.Url("/old"), {.location = &location, .status = &status}), "new");
  EXPECT_EQ(status, "200 OK");
  EXPECT_EQ(location, "keep") << "the final response has no Location";

  EXPECT_EQ(
      WinHttpFetch(old.Url("/old"), {.noRedirect = true, .location = &location, .status = &status}),
      "moved");
  EXPECT_EQ(status, "302 Found");
  EXPECT_EQ(location, moved.Url("/new"));
  EXPECT_EQ(moved.RequestCount(), 1u);
}

// The returned text stops at the first zero byte, so "ab\0cd" gives "ab", while responseBytes
// keeps all five bytes.
TEST_F(WinHttpFetchTest, ZeroByteEndsTheTextButNotTheBytes) {
  TestServer server;
  server.SetReply({.body = std::string("ab\0cd", 5)});
  ByteSet bytes;
  EXPECT_EQ(WinHttpFetch(server.Url("/"), {.responseBytes = &bytes}), "ab");
  EXPECT_EQ(bytes, Bytes(std::string("ab\0cd", 5)));
}

// A charset declared as UTF-8 within the first 1024 bytes converts the whole body, markup
// included, to GBK; a gb2312 declaration or no meta at all leaves the bytes as they came, and so
// does a declaration placed after byte 1024.
TEST_F(WinHttpFetchTest, MetaCharsetDecode) {
  const std::string utf8Text = "<p>快递</p>";
  const TextValue gbkText = GbkFromUtf8(utf8Text);
  // 1100 spaces put the meta tag wholly past the first 1024 bytes, so it is never seen.
  const std::string padding(1100, ' ');
  struct Case {
    const char* name;
    std::string body;
    TextValue result;
  };
  const Case cases[] = {
      {"utf-8 page", "<html><head><meta charset=\"utf-8\"></head>" + utf8Text,
       GbkFromUtf8("<html><head><meta charset=\"utf-8\"></head>") + gbkText},
      {"capitals", "<META CHARSET=UTF-8>" + utf8Text, "<META CHARSET=UTF-8>" + gbkText},
      {"http-equiv gb2312",
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">" + gbkText,
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">" + gbkText},
      {"json without meta", "{\"a\":\"" + utf8Text + "\"}", "{\"a\":\"" + utf8Text + "\"}"},
      {"declared after byte 1024", padding + "<meta charset=utf-8>" + utf8Text,
       padding + "<meta charset=utf-8>" + utf8Text},
  };
  TestServer server;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.SetReply({.body = c.body});
    ByteSet bytes;
    // Equal counts before and after mean the call balances any COM setup it makes for the decode.
    const int comBefore = ComNestingCount();
    EXPECT_EQ(WinHttpFetch(server.Url("/page"), {.responseBytes = &bytes}), c.result);
    EXPECT_EQ(bytes, Bytes(c.body)) << "the raw bytes stay as they came";
    EXPECT_EQ(ComNestingCount(), comBefore);
  }
}

TEST_F(WinHttpFetchTest, UnknownMetaCharsetLeavesTheBodyUndecoded) {
  const std::string utf8Text = "<p>快递</p>";
  // "<meta charset=utf-" is 18 bytes, so 1006 spaces plus it fill exactly 1024 bytes; the "8>"
  // falls outside, the charset read is "utf-", which is unknown, and the body stays undecoded.
  const std::string cut = "<meta charset=utf-";  // the 1024-byte window ends after "-"
  const std::string padded = std::string(1024 - cut.size(), ' ') + cut + "8>" + utf8Text;
  // An unknown charset does not stop the text at the zero byte: "ab\0cd" after the tag still ends
  // the returned text at "ab".
  const std::string zero = "<meta charset=\"x-unknown\">ab" + std::string("\0cd", 3);
  const std::pair<std::string, std::string> cases[] = {
      {"<meta charset=x-unknown>" + utf8Text, "<meta charset=x-unknown>" + utf8Text},
      {padded, padded},
      {zero, "<meta charset=\"x-unknown\">ab"},
  };
  TestServer server;
  for (const auto& [body, result] : cases) {
    SCOPED_TRACE(body.substr(0, 40));
    server.SetReply({.body = body});
    ByteSet bytes;
    const int comBefore = ComNestingCount();
    EXPECT_EQ(WinHttpFetch(server.Url("/page"), {.responseBytes = &bytes}), result);
    EXPECT_EQ(bytes, Bytes(body));
    EXPECT_EQ(ComNestingCount(), comBefore);
  }
}

// The stand-in gives up after the call's time-out; WinHTTP under Wine 8.0
// does not apply it to the wait for the answer's head, which then arrives.
TEST_F(WinHttpFetchTest, ServerThatNeverAnswersTimesOut) {
  TestServer server;
  // On Windows the answer's head arrives after 3 s despite the 1 s time-out, giving 200 OK;
  // elsewhere the 60 s delay must be cut short by the 1 s time-out, well inside the 15 s bound,
  // with status 712.
  server.SetReply({.delayMs = kOnWindows ? 3000 : 60000});
  TextValue status;
  auto start = std::chrono::steady_clock::now();
  const TextValue body = WinHttpFetch(server.Url("/"), {.timeoutSeconds = 1, .status = &status});
  auto waited = std::chrono::steady_clock::now() - start;
  if (kOnWindows) {
    EXPECT_EQ(status, "200 OK");
    EXPECT_GE(waited, std::chrono::seconds(3));
    return;
  }
  EXPECT_EQ(body, "");
  EXPECT_EQ(status, GbkFromUtf8("712 服务器未响应!"));
  EXPECT_LT(waited, std::chrono::seconds(15)) << "the 1 s time-out, not the 30 s default";
}

}  // namespace
