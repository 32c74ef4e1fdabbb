// WinInetFetch against answers that only a server inside the test program can
// script byte by byte: an oversized header block, a broken status line, a
// body that stalls.
#include "FetchFixture.h"
#include "text/TextOps.h"

using namespace vantrel;

namespace {

// A raw head of exactly `size` bytes, "ok" as its body.
std::string HeadOfSize(std::size_t size) {
  // The fixed start and end are counted into `size`, so the padding fills exactly the rest, and
  // `size` must be at least their combined length. The head carries the cookie s=1 and announces
  // the two-byte body that the caller appends.
  const std::string start = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nSet-Cookie: s=1\r\nX-Pad: ";
  const std::string end = "\r\n\r\n";
  return start + std::string(size - start.size() - end.size(), 'p') + end;
}

// A 4999-byte head plus its NUL fits and is reported whole with its cookie. At 5000 or 9000 bytes
// the headers fall back to kBlankHeaders and no cookie comes back, while the body still arrives as
// "ok".
TEST_F(WinInetFetchTest, HeaderBlockMustFitWithItsNul) {
  for (std::size_t size : {4999u, 5000u, 9000u}) {
    SCOPED_TRACE(size);
    const std::string head = HeadOfSize(size);
    TestServer server;
    server.SetRawHandler([&](const RecordedRequest&, ServerConnection& connection) {
      connection.Send(head + "ok");
    });
    TextValue returned;
    TextValue responseHeaders;
    const ByteSet body = WinInetFetch(
        server.Url("/"), {.returnedCookies = &returned, .responseHeaders = &responseHeaders});
    EXPECT_EQ(BytesToText(body), "ok");
    if (size < 5000) {
      EXPECT_EQ(responseHeaders, head);
      EXPECT_EQ(returned, "s=1");
    } else {
      EXPECT_EQ(responseHeaders, kBlankHeaders);
      EXPECT_EQ(returned, "");
    }
  }
}

// The status line "HTTP/plan" cannot be read, so the fetch counts as failed. It gives no body and
// blank headers, and the returned cookies are the ones sent: they replace "stale", and the
// answer's b=2 is ignored.
TEST_F(WinInetFetchTest, AnswerWithoutAStatusLineIsAFailedSend) {
  TestServer noStatusLine;
  noStatusLine.SetRawHandler([](const RecordedRequest&, ServerConnection& connection) {
    connection.Send("HTTP/plan\r\nContent-Length: 4\r\nSet-Cookie: b=2\r\n\r\nbody");
  });
  TextValue cookies = "a=1";
  TextValue returned = "stale";
  TextValue responseHeaders;
  const ByteSet body = WinInetFetch(
      noStatusLine.Url("/"),
      {.cookies = &cookies, .returnedCookies = &returned, .responseHeaders = &responseHeaders});
  EXPECT_TRUE(body.empty());
  EXPECT_EQ(responseHeaders, kBlankHeaders);
  EXPECT_EQ(returned, "a=1");
  EXPECT_EQ(cookies, "a=1");
}

TEST_F(WinInetFetchTest, StalledBodyEndsAfterTheIdleTime) {
  SetInternetDefaultTimeouts(0, 1000);
  TestServer server;
  server.SetReply({.body = "never sent", .stallAfterHeaders = true});
  TextValue responseHeaders;
  const ByteSet body = WinInetFetch(server.Url("/slow"), {.responseHeaders = &responseHeaders});
  EXPECT_TRUE(body.empty());
  // The head arrived before the stall, so its first 15 characters, the status line, are still
  // reported.
  EXPECT_EQ(LeftText(responseHeaders, 15), "HTTP/1.1 200 OK");
}

}  // namespace
