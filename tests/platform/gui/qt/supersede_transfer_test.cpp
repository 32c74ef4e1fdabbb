// A later click while a query waits on the network: the superseded query's
// transfer ends at once. Linux's alone: it watches the libcurl transport.
#include <atomic>

#include <gtest/gtest.h>

#include "../WindowUnderTest.h"
#include "platform/net/HttpTransfer_linux.h"
#include "support/TestServer.h"

using namespace vantrel;

namespace {

// The superseded worker's request to a server that answers only after a
// long wait ends at once: the server sees the connection closed, and the
// worker's exchange fails, long before the answer would come.
TEST(QueryClick, ASupersededQueryEndsItsRequestAtOnce) {
  constexpr int kAnswerAfterMs = 20000;
  TestServer server;
  std::atomic<bool> closedByClient{false};
  server.SetRawHandler([&](const RecordedRequest&, ServerConnection& connection) {
    connection.WaitUntilClosed(kAnswerAfterMs);
    closedByClient = !connection.Stopping();
  });
  std::atomic<int> runs{0}, ended{0};
  std::atomic<bool> firstDone{false}, firstAnswered{true};
  HttpError firstError = HttpError::None;
  auto window = MakeQueryWindow([&](WindowControls&) {
    if (++runs == 1) {
      HttpTransfer transfer;
      HttpRequest request;
      request.url = server.Url("/slow");
      firstAnswered = transfer.Send(request);
      firstError = transfer.Error();
      firstDone = true;
    }
    ++ended;
  });
  window->SetText(kNumberBox, "1");
  window->Click();
  ASSERT_TRUE(server.WaitForRequests(1, 10000));
  window->Click();
  ASSERT_TRUE(
      PumpUntil([&] { return firstDone.load() && closedByClient.load(); }, kAnswerAfterMs / 4));
  EXPECT_FALSE(firstAnswered);
  EXPECT_NE(firstError, HttpError::None);
  // Both workers are done with this test's variables before it ends.
  EXPECT_TRUE(PumpUntil([&] { return ended == 2; }));
}

}  // namespace
