// What WinHttpFetch hands to WinHTTP, as the stand-in's seam records the
// calls: access type and proxy name, time-outs, options, the header block and
// the order of closing.
#include <QCoreApplication>
#include <QMetaObject>

#include <gtest/gtest.h>

#include <climits>

#include "http/WinHttpFetch.h"
#include "http/winhttp/SeamFixture.h"
#include "support/TestProxy.h"
#include "support/TestServer.h"

using namespace vantrel;

namespace {

using Lines = std::vector<std::string>;

TEST_F(WinHttpSeamTest, UrlOnlyCallsWithTheDefaults) {
  TestServer server;
  CallRecorder calls;
  EXPECT_EQ(WinHttpFetch(server.Url("/p")), "ok");
  EXPECT_EQ(calls.Of(WinHttpOperation::Open), Lines{"1 "});
  EXPECT_EQ(calls.Of(WinHttpOperation::SetTimeouts), Lines{"30000 30000 30000 30000"});
  EXPECT_EQ(calls.Of(WinHttpOperation::SetOption), Lines{"63 1"}) << "own cookies off";
  EXPECT_TRUE(calls.Of(WinHttpOperation::SetCredentials).empty());
  EXPECT_EQ(calls.Of(WinHttpOperation::CloseHandle), (Lines{"request", "connection", "session"}));
}

TEST_F(WinHttpSeamTest, HeaderBlockInOneCall) {
  const std::pair<TextValue, Lines> cases[] = {
      {"content-type: application/json",
       {"content-type: application/json", kUserAgentLine, kAcceptLine, kEncodingLine, kLanguageLine,
        kFormTypeLine, kCacheLine}},
      {"X-A: 1\r\nUser-Agent:X",
       {"X-A: 1", "User-Agent:X", kUserAgentLine, kAcceptLine, kEncodingLine, kLanguageLine,
        kFormTypeLine, kCacheLine}},
  };
  TestServer server;
  for (const auto& [headers, lines] : cases) {
    SCOPED_TRACE(headers);
    CallRecorder calls;
    WinHttpFetch(server.Url("/h"), {.method = 1, .headers = headers});
    std::string block;
    for (const std::string& line : lines) block += line + "\r\n";
    EXPECT_EQ(calls.Of(WinHttpOperation::AddRequestHeaders), Lines{block + " 0xA0000000"});
  }
}

TEST_F(WinHttpSeamTest, CookieOptionFollowsWhetherCookiesWereGiven) {
  TestServer server;
  TextValue cookies = "a=1", empty;
  const std::pair<TextValue*, const char*> cases[] = {
      {&cookies, "79 1"}, {&empty, "79 1"}, {nullptr, "63 1"}};
  for (auto [given, option] : cases) {
    CallRecorder calls;
    WinHttpFetch(server.Url("/c"), {.cookies = given});
    EXPECT_EQ(calls.Of(WinHttpOperation::SetOption), Lines{option});
  }
}

// What a call with `seconds` passes to WinHttpSetTimeouts (a line per call),
// and its result.
std::pair<Lines, TextValue> TimeoutsOfACall(const TestServer& server, int seconds) {
  CallRecorder calls;
  TextValue result = WinHttpFetch(server.Url("/t"), {.timeoutSeconds = seconds});
  return {calls.Of(WinHttpOperation::SetTimeouts), result};
}

Lines FourTimes(const std::string& ms) {
  return Lines{ms + " " + ms + " " + ms + " " + ms};
}

TEST_F(WinHttpSeamTest, TimeoutsInMilliseconds) {
  TestServer server;
  for (auto [seconds, ms] : {std::pair{5, "5000"}, {0, "30000"}, {-3, "30000"}}) {
    EXPECT_EQ(TimeoutsOfACall(server, seconds).first, FourTimes(ms)) << seconds;
  }
}

TEST_F(WinHttpSeamTest, TimeoutsSaturateAtTheLargestThePlatformTakes) {
  TestServer server;
  const std::pair<int, const char*> cases[] = {
      {2'147'483, "2147483000"},
      {2'147'484, "2147483647"},
      {4'294'968, "2147483647"},  // would wrap around to 704 ms
      {INT_MAX, "2147483647"},
  };
  for (auto [seconds, ms] : cases) {
    SCOPED_TRACE(seconds);
    const auto [timeouts, result] = TimeoutsOfACall(server, seconds);
    EXPECT_EQ(timeouts, FourTimes(ms));
    EXPECT_EQ(result, "ok");
  }
}

TEST_F(WinHttpSeamTest, ProxyNameServesTheUrlsScheme) {
  TrustTestCa();
  TestServer plain;
  TestServer secure(TestCertKind::Good);
  TestProxy proxy;
  CallRecorder calls;
  WinHttpFetch(plain.Url("/"), {.proxy = proxy.Address()});
  WinHttpFetch(secure.Url("/"), {.proxy = proxy.Address()});
  EXPECT_EQ(calls.Of(WinHttpOperation::Open),
            (Lines{"3 http=" + proxy.Address(), "3 " + proxy.Address()}));
}

// A program without a window that fetches on its GUI thread still has its
// queued events run while the call waits.
TEST(WinHttpFetchWait, RunsTheThreadsQueuedEventsWithoutAWindow) {
  TestServer server;
  int ran = 0;
  for (int i = 0; i < 3; ++i) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&ran] { ++ran; }, Qt::QueuedConnection);
  }
  EXPECT_EQ(WinHttpFetch(server.Url("/p")), "ok");
  EXPECT_EQ(ran, 3);
}

}  // namespace
