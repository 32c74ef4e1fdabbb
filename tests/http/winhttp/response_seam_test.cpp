// WinHttpFetch where only the stand-in's seam or a server inside the test
// program can lead it: failed reads and header queries, answers scripted byte
// by byte or broken off, and the window's events during a call.
#include <gtest/gtest.h>

#include <QTimer>

#include "http/WinHttpFetch.h"
#include "http/winhttp/SeamFixture.h"
#include "platform/codepage/CodePage.h"
#include "platform/gui/qt/QtMainWindow.h"
#include "support/TestServer.h"

using namespace vantrel;

namespace {

TEST_F(WinHttpSeamTest, ResetMidBodyKeepsThePartRead) {
  const std::string body(200000, 'b');
  TestServer server;
  server.SetReply({.body = body, .resetAfter = 70000});
  TextValue status;
  ByteSet bytes;
  TextValue text = WinHttpFetch(server.Url("/"), {.status = &status, .responseBytes = &bytes});
  EXPECT_EQ(status, "200 OK");
  EXPECT_LE(bytes.size(), 70000u);
  EXPECT_EQ(text, std::string(bytes.begin(), bytes.end()));
}

TEST_F(WinHttpSeamTest, ReadFailureSeam) {
  const std::string body(300000, 'r');
  TestServer server;
  server.SetReply({.body = body});
  // The second read fails: the first chunk is the body, and the status
  // text replaces the 713 message.
  WinHttpFailCall(WinHttpOperation::ReadData, 1);
  TextValue status;
  ByteSet bytes;
  TextValue text = WinHttpFetch(server.Url("/"), {.status = &status, .responseBytes = &bytes});
  EXPECT_EQ(status, "200 OK");
  EXPECT_FALSE(bytes.empty());
  EXPECT_LT(bytes.size(), body.size());
  EXPECT_EQ(text, std::string(bytes.size(), 'r'));

  // When the header block cannot be read either, 713 stays and nothing else
  // is written.
  WinHttpFailCall(WinHttpOperation::ReadData);
  WinHttpFailCall(WinHttpOperation::QueryHeaders, 1);
  TextValue headers = "h", returned = "r", location = "l", cookies = "a=1";
  bytes = {7};
  EXPECT_EQ(WinHttpFetch(server.Url("/"), {.cookies = &cookies,
                                           .returnedCookies = &returned,
                                           .responseHeaders = &headers,
                                           .location = &location,
                                           .status = &status,
                                           .responseBytes = &bytes}),
            "");
  EXPECT_EQ(status, GbkFromUtf8("713 读取数据失败!"));
  EXPECT_EQ(headers, "h");
  EXPECT_EQ(returned, "r");
  EXPECT_EQ(location, "l");
  EXPECT_EQ(cookies, "a=1");
  EXPECT_EQ(bytes, ByteSet{7});
}

TEST_F(WinHttpSeamTest, HeaderQueryFailureKeepsTheCallersStatus) {
  TestServer server;
  WinHttpFailCall(WinHttpOperation::QueryHeaders, 1);
  TextValue status = "before";
  EXPECT_EQ(WinHttpFetch(server.Url("/"), {.status = &status}), "");
  EXPECT_EQ(status, "before");
}

TEST_F(WinHttpSeamTest, NoResponse) {
  struct Case {
    const char* name;
    std::string answer;  // raw bytes; empty: an ordinary answer and a failing receive
  };
  const Case cases[] = {
      {"receive fails", ""},
      {"no status code", "HTTP/plan\r\nContent-Length: 4\r\nSet-Cookie: b=2\r\n\r\nbody"},
      {"no version", "HTTP/plan 200 OK\r\nContent-Length: 4\r\n\r\nbody"},
      {"not HTTP", "garbage\r\n\r\nbody"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestServer server;
    if (c.answer.empty()) {
      WinHttpFailCall(WinHttpOperation::ReceiveResponse);
    } else {
      server.SetRawHandler(
          [&](const RecordedRequest&, ServerConnection& connection) { connection.Send(c.answer); });
    }
    TextValue status, headers = "h", cookies = "a=1", returned = "r";
    ByteSet bytes{1};
    EXPECT_EQ(WinHttpFetch(server.Url("/"), {.cookies = &cookies,
                                             .returnedCookies = &returned,
                                             .responseHeaders = &headers,
                                             .status = &status,
                                             .responseBytes = &bytes}),
              "");
    EXPECT_EQ(status, GbkFromUtf8("712 服务器未响应!"));
    EXPECT_EQ(headers, "h");
    EXPECT_EQ(cookies, "a=1");
    EXPECT_EQ(returned, "r");
    EXPECT_EQ(bytes, ByteSet{1});
    EXPECT_EQ(server.RequestCount(), 1u) << "the request went out";
  }
}

// The window's events: the call reaches them through the dispatcher the
// window installs.
TEST_F(WinHttpSeamTest, GuiEventsRunDuringTheCall) {
  QtMainWindow window({});
  TestServer server;
  server.SetReply({.headers = {"X-A: 1", "X-B: 2"}});
  bool ran = false;
  QTimer::singleShot(0, [&ran] { ran = true; });
  WinHttpFetch(server.Url("/"));
  EXPECT_TRUE(ran);
}

}  // namespace
