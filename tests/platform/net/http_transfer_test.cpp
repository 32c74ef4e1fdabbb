/*
 * Tests of the Linux HTTP transfer against a local TestServer. Each test sets the server's answer:
 * a scripted reply, a raw byte handler, a stall, or a certificate kind. It then runs a request
 * through FetchAll or a bare HttpTransfer and compares the Outcome with what the server recorded.
 * The cases cover the exact request bytes, how the final response head is found, how a finished
 * body is told from a cut-off one, idle time-outs, the read-ahead bound, refusing bad requests
 * before connecting, TLS trust and per-thread connection reuse. The extra trusted CA is
 * process-wide state, so tests that change it set it back with TrustTestCa.
 */
#include "platform/net/HttpTransfer_linux.h"

#include <gtest/gtest.h>

#include <thread>

#include "FetchAll.h"
#include "support/TestServer.h"

using namespace vantrel;

namespace {

// A raw answer written byte for byte, then the connection closes.
void AnswerRaw(TestServer& server, std::string bytes) {
  // The lambda captures the bytes by value, so the handler keeps its own copy after AnswerRaw
  // returns; it ignores the recorded request and sends the same bytes to every connection.
  server.SetRawHandler(
      [bytes](const RecordedRequest&, ServerConnection& connection) { connection.Send(bytes); });
}

TEST(HttpTransfer, SendsMethodTargetHeadersAndBodyAsGiven) {
  // A Content-Length line appears only when there is a body or the method is POST; an empty POST
  // gets "Content-Length: 0", while DELETE, HEAD and a bodiless GET get none. An empty method is
  // sent as GET.
  TestServer server;
  struct Case {
    std::string method, body;
    std::vector<std::string> lines;
    std::string expectedHead;  // request line and header lines after Host
  };
  const std::string host = "Host: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n";
  // The expected head has no Expect line, so any "Expect: 100-continue" the transport added would
  // fail this case.
  std::string big(3000, 'b');  // large enough that a transport might ask for 100-continue
  const Case cases[] = {
      {"GET",
       "",
       {"x-lower: 1", "X-Empty:", "Zed: last"},
       "GET //a/./b?x=1 HTTP/1.1\r\n" + host + "x-lower: 1\r\nX-Empty:\r\nZed: last\r\n\r\n"},
      {"GET", "q=1", {}, "GET //a/./b?x=1 HTTP/1.1\r\n" + host + "Content-Length: 3\r\n\r\nq=1"},
      {"POST", "", {}, "POST //a/./b?x=1 HTTP/1.1\r\n" + host + "Content-Length: 0\r\n\r\n"},
      {"POST",
       big,
       {"Content-Type: text/plain"},
       "POST //a/./b?x=1 HTTP/1.1\r\n" + host +
           "Content-Type: text/plain\r\nContent-Length: 3000\r\n\r\n" + big},
      {"DELETE", "", {}, "DELETE //a/./b?x=1 HTTP/1.1\r\n" + host + "\r\n"},
      {"HEAD", "", {}, "HEAD //a/./b?x=1 HTTP/1.1\r\n" + host + "\r\n"},
      {"", "", {}, "GET //a/./b?x=1 HTTP/1.1\r\n" + host + "\r\n"},
  };
  // Every case uses the target "//a/./b?x=1" to show that duplicate slashes and "." segments go
  // out unchanged.
  for (const Case& c : cases) {
    HttpRequest request = TestRequest(server.Url("//a/./b?x=1"));
    request.method = c.method;
    request.body = c.body;
    request.headerLines = c.lines;
    Outcome outcome = FetchAll(request);
    EXPECT_TRUE(outcome.sent) << c.method;
    // raw holds the request line, headers and body byte for byte, so this also checks header
    // order, case and where Content-Length falls after the given lines.
    EXPECT_EQ(server.LastRequest().raw, c.expectedHead) << c.method << " " << c.body.size();
  }
}

TEST(HttpTransfer, RequestTargetIsThePathAndQueryAsGiven) {
  TestServer server;
  // A bare query gains a leading "/", an empty path becomes "/", and everything from "#" onward is
  // dropped before sending.
  const std::pair<std::string, std::string> cases[] = {
      {"/\xd6\xd0?q=\xb9\xfa", "/\xd6\xd0?q=\xb9\xfa"},  // GBK bytes, not escaped
      {"/%41%2e/../b", "/%41%2e/../b"},                  // neither decoded nor folded
      {"?x=1", "/?x=1"},
      {"", "/"},
      {"/a?x=1#frag", "/a?x=1"},
      {"#frag", "/"},
  };
  for (const auto& [tail, target] : cases) {
    ASSERT_TRUE(FetchAll(TestRequest(server.BaseUrl() + tail)).sent) << tail;
    EXPECT_EQ(server.LastRequest().requestLine, "GET " + target + " HTTP/1.1") << tail;
  }
}

TEST(HttpTransfer, GivenLinesReplaceTheTransportsOwn) {
  TestServer server;
  HttpRequest request = TestRequest(server.Url("/"));
  request.userAgent = "Agent/1";
  // Each given line is matched by name without regard to case: "user-agent: Mine" displaces
  // request.userAgent, and "HOST" is respelled "Host" and moved first.
  request.headerLines = {"accept: text/x", "HOST: example.test", "user-agent: Mine"};
  ASSERT_TRUE(FetchAll(request).sent);
  RecordedRequest seen = server.LastRequest();
  // A Host line always goes first, in the usual spelling.
  EXPECT_EQ(seen.headerLines,
            (std::vector<std::string>{"Host: example.test", "accept: text/x", "user-agent: Mine"}));

  // With no given lines, request.userAgent is the one User-Agent, sent exactly once.
  request.headerLines = {};
  ASSERT_TRUE(FetchAll(request).sent);
  EXPECT_EQ(server.LastRequest().Header("User-Agent"), "Agent/1");
  EXPECT_EQ(server.LastRequest().HeaderCount("User-Agent"), 1);
}

TEST(HttpTransfer, HandsBackTheFinalHeaderBlockAsReceived) {
  TestServer server;
  const std::string head =
      "HTTP/1.1 299 Odd  Reason\r\nSet-Cookie: a=1; Path=/\r\nset-cookie: b=2\r\n"
      "X-Spaced :  v  \r\nContent-Length: 4\r\n\r\n";
  // Both interim 1xx heads, including the one with its own header, are skipped; only the 299 head
  // counts.
  AnswerRaw(server,
            "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\nX: 1\r\n\r\n" + head + "body");
  Outcome outcome = FetchAll(TestRequest(server.Url("/")));
  ASSERT_TRUE(outcome.sent);
  EXPECT_EQ(outcome.status, 299);
  // The head comes back untouched: double spaces in the reason, duplicate Set-Cookie names in
  // mixed case and the space before a colon are all kept.
  EXPECT_EQ(outcome.headerBlock, head);
  EXPECT_EQ(outcome.body, "body");
  EXPECT_EQ(outcome.bodyState, BodyState::Complete);
}

TEST(HttpTransfer, TellsTheEndOfTheBodyFromAFailure) {
  struct Case {
    const char* name;
    std::string answer;
    std::string body;
    BodyState state;
  };
  // In "chunked cut off", the chunk announced as 9 bytes delivers only "de", and those two bytes
  // still reach the body before the failure is reported.
  const Case cases[] = {
      {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", "hello", BodyState::Complete},
      {"close-delimited", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nto the end", "to the end",
       BodyState::Complete},
      {"chunked",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n",
       "abcde", BodyState::Complete},
      {"short of its length", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhalf", "half",
       BodyState::Failed},
      {"chunked cut off",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n9\r\nde", "abcde",
       BodyState::Failed},
  };
  for (const Case& c : cases) {
    TestServer server;
    AnswerRaw(server, c.answer);
    Outcome outcome = FetchAll(TestRequest(server.Url("/")));
    EXPECT_TRUE(outcome.sent) << c.name;
    EXPECT_EQ(outcome.body, c.body) << c.name;
    EXPECT_EQ(outcome.bodyState, c.state) << c.name;
    // A Failed body always goes with ReceiveFailed here; a Complete one leaves no error.
    EXPECT_EQ(outcome.error,
              c.state == BodyState::Failed ? HttpError::ReceiveFailed : HttpError::None)
        << c.name;
  }

  TestServer server;
  // The server resets the connection after 70000 of 200000 bytes, and the body holds exactly the
  // bytes that arrived before the reset.
  server.SetReply({.body = std::string(200000, 'r'), .resetAfter = 70000});
  Outcome reset = FetchAll(TestRequest(server.Url("/")));
  EXPECT_TRUE(reset.sent);
  EXPECT_EQ(reset.body, std::string(70000, 'r'));
  EXPECT_EQ(reset.bodyState, BodyState::Failed);
}

TEST(HttpTransfer, IdleTimeOutsEndTheWait) {
  TestServer server;
  server.SetReply({.body = "never", .stallAfterHeaders = true});
  HttpRequest request = TestRequest(server.Url("/"));
  // Ten times the trickle's pause below: a loaded machine must not end it.
  request.receiveTimeoutMs = 1000;
  // The head arrives and the body never does, so sent is true and the status is known; the 1000 ms
  // idle limit then ends the wait with Timeout.
  Outcome stalled = FetchAll(request);
  EXPECT_TRUE(stalled.sent);  // the head came; the body did not
  EXPECT_EQ(stalled.status, 200);
  EXPECT_EQ(stalled.bodyState, BodyState::Failed);
  EXPECT_EQ(stalled.error, HttpError::Timeout);

  // The server holds the connection open for up to 10 s without sending anything, so no head ever
  // comes: sent stays false, and the head block is empty.
  server.SetRawHandler([](const RecordedRequest&, ServerConnection& connection) {
    connection.WaitUntilClosed(10000);
  });
  Outcome silent = FetchAll(request);
  EXPECT_FALSE(silent.sent);
  EXPECT_EQ(silent.error, HttpError::Timeout);
  EXPECT_EQ(silent.headerBlock, "");

  // Bytes that keep trickling in keep the exchange alive past the idle limit.
  server.SetRawHandler([](const RecordedRequest&, ServerConnection& connection) {
    connection.SendSlowly("HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\nslowslow", 3, 100);
  });
  Outcome trickled = FetchAll(request);
  EXPECT_EQ(trickled.body, "slowslow");
  EXPECT_EQ(trickled.bodyState, BodyState::Complete);
}

// The server never ends the body, so reading stops after 32 MiB in 64 KiB chunks and the state is
// still Streaming.
TEST(HttpTransfer, StreamsAnEndlessBodyWithinItsBound) {
  TestServer server;
  server.SetReply({.endless = true});
  HttpTransfer transfer;
  ASSERT_TRUE(transfer.Send(TestRequest(server.Url("/"))));
  // The transport reads ahead no further than its bound, however fast the server is.
  EXPECT_LE(transfer.Available(), 2 * kBodyBufferBound);
  std::string chunk(64 * 1024, '\0');
  std::size_t total = 0;
  while (total < 32u * 1024 * 1024) {
    std::size_t count = transfer.Read(chunk.data(), chunk.size());
    // A zero count would mean the body ended, which an endless reply must never do.
    ASSERT_GT(count, 0u);
    // Available is checked after every read, so even a server that always keeps ahead can never
    // fill the buffer past twice the bound.
    EXPECT_LE(transfer.Available(), 2 * kBodyBufferBound);
    total += count;
  }
  EXPECT_EQ(transfer.BodyStatus(), BodyState::Streaming);
}

TEST(HttpTransfer, RefusesUnsafeRequestsBeforeSending) {
  TestServer server;
  const std::string base = server.BaseUrl();
  struct Case {
    const char* name;
    HttpRequest request;
  };
  // Starts from a valid request and changes one field, so each case carries a single fault.
  auto with = [&](auto change) {
    HttpRequest request = TestRequest(server.Url("/ok"));
    change(request);
    return request;
  };
  const Case cases[] = {
      {"CR LF in URL", TestRequest(base + "/a\r\nX-Injected: 1")},
      {"NUL in URL", TestRequest(base + std::string("/a\0b", 4))},
      {"tab in URL", TestRequest(base + "/a\tb")},
      {"space in URL", TestRequest(base + "/a b")},
      {"DEL in URL", TestRequest(base + "/a\x7f")},
      {"other scheme", TestRequest("ftp://127.0.0.1:" + std::to_string(server.Port()) + "/")},
      {"no scheme", TestRequest("127.0.0.1:" + std::to_string(server.Port()) + "/")},
      {"CR LF in a header line", with([](HttpRequest& r) { r.headerLines = {"A: 1\r\nB: 2"}; })},
      {"LF in the method", with([](HttpRequest& r) { r.method = "GET\n"; })},
      {"CR in the user agent", with([](HttpRequest& r) { r.userAgent = "x\ry"; })},
      {"a proxy of another kind", with([](HttpRequest& r) { r.proxy = "socks5://127.0.0.1:1"; })},
  };
  for (const Case& c : cases) {
    Outcome outcome = FetchAll(c.request);
    EXPECT_FALSE(outcome.sent) << c.name;
    EXPECT_EQ(outcome.error, HttpError::InvalidRequest) << c.name;
  }
  // No connection at all shows that every refusal happens before connecting, not after a partial
  // send.
  EXPECT_EQ(server.ConnectionCount(), 0);
}

TEST(HttpTransfer, ReportsWhyNoResponseArrived) {
  // A loopback port with no listener gives CannotConnect rather than a time-out.
  Outcome refused =
      FetchAll(TestRequest("http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + "/"));
  EXPECT_FALSE(refused.sent);
  EXPECT_EQ(refused.error, HttpError::CannotConnect);

  // Answers that do not open with a status line are no response at all.
  const std::pair<const char*, std::string> answers[] = {
      {"not HTTP", "this is not HTTP\r\n\r\n"},
      {"nothing", ""},
      {"no status code", "HTTP/plan\r\nContent-Length: 4\r\n\r\nbody"},
      {"no version", "HTTP/plan 200 OK\r\nContent-Length: 4\r\n\r\nbody"},
      {"two spaces before the code", "HTTP/1.1  200 OK\r\nContent-Length: 4\r\n\r\nbody"},
      {"code run into the reason", "HTTP/1.1 200OK\r\nContent-Length: 4\r\n\r\nbody"},
      {"bare LF lines", "HTTP/plan\nContent-Length: 4\n\nbody"},
      {"after an interim answer",
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/plan\r\nContent-Length: 4\r\n\r\nbody"},
  };
  TestServer server;
  // One server serves every answer in turn; AnswerRaw replaces the handler before each fetch.
  for (const auto& [name, answer] : answers) {
    AnswerRaw(server, answer);
    Outcome outcome = FetchAll(TestRequest(server.Url("/")));
    EXPECT_FALSE(outcome.sent) << name;
    EXPECT_EQ(outcome.error, HttpError::ReceiveFailed) << name;
    EXPECT_EQ(outcome.status, 0) << name;
    // Even where a body followed, nothing from a rejected answer is handed back.
    EXPECT_EQ(outcome.headerBlock, "") << name;
    EXPECT_EQ(outcome.body, "") << name;
  }

  // A status line without a reason is still one.
  AnswerRaw(server, "HTTP/1.0 204\r\n\r\n");
  Outcome bare = FetchAll(TestRequest(server.Url("/")));
  EXPECT_TRUE(bare.sent);
  EXPECT_EQ(bare.status, 204);
}

TEST(HttpTransfer, TrustsTheExtraCaAndNothingUnverified) {
  // Adds the test CA as extra trust, so the Good certificate verifies.
  TrustTestCa();
  TestServer good(TestCertKind::Good);
  good.SetReply({.body = "secret"});
  Outcome outcome = FetchAll(TestRequest(good.Url("/x")));
  EXPECT_TRUE(outcome.sent);
  EXPECT_EQ(outcome.body, "secret");
  EXPECT_TRUE(good.LastRequest().tls);

  for (TestCertKind kind :
       {TestCertKind::Untrusted, TestCertKind::WrongHost, TestCertKind::Expired}) {
    TestServer bad(kind);
    Outcome refused = FetchAll(TestRequest(bad.Url("/x")));
    EXPECT_FALSE(refused.sent) << static_cast<int>(kind);
    EXPECT_EQ(refused.error, HttpError::SecureFailure) << static_cast<int>(kind);
    EXPECT_EQ(refused.body, "");
    // A request count of zero shows the handshake fails before any request bytes are sent.
    EXPECT_EQ(bad.RequestCount(), 0u);
  }

  // The missing file returns false and leaves the test CA in force, as the next fetch shows.
  EXPECT_FALSE(SetExtraTrustedCaFile("/nonexistent/ca.pem"));
  EXPECT_TRUE(
      FetchAll(TestRequest(good.Url("/still"))).sent);  // a failed change keeps the old setting
  // An empty path clears the extra CA, so the same good server now fails verification.
  ASSERT_TRUE(SetExtraTrustedCaFile(""));
  EXPECT_EQ(FetchAll(TestRequest(good.Url("/x"))).error, HttpError::SecureFailure);
  // Restores the extra CA for the tests that follow.
  TrustTestCa();
}

}  // namespace

namespace {

// Connections a thread opens for `fetches` requests, one after another, to
// each of a plain and a TLS server; `reuse` asks to keep them first.
std::pair<int, int> ConnectionsOnAThread(bool reuse, int fetches) {
  TrustTestCa();
  TestServer plain;
  TestServer secure(TestCertKind::Good);
  // A fresh thread starts without reuse, so only the call below turns it on; join comes before the
  // counts are read.
  std::thread([&] {
    if (reuse)
      ReuseConnectionsOnThisThread();
    for (int i = 0; i < fetches; ++i) {
      for (TestServer* server : {&plain, &secure}) {
        // A new reply body on each pass shows that a reused connection carries the current answer,
        // not an old one.
        server->SetReply({.body = "answer " + std::to_string(i)});
        const Outcome outcome = FetchAll(TestRequest(server->Url("/n")));
        EXPECT_EQ(outcome.body, "answer " + std::to_string(i));
        EXPECT_EQ(outcome.bodyState, BodyState::Complete);
      }
    }
  }).join();
  return {plain.ConnectionCount(), secure.ConnectionCount()};
}

TEST(HttpTransfer, AThreadKeepsItsConnectionsOnlyWhenItAsks) {
  // Three fetches per server: without reuse each opens its own connection (3 and 3); with reuse
  // one connection serves all three (1 and 1).
  EXPECT_EQ(ConnectionsOnAThread(false, 3), std::make_pair(3, 3));
  EXPECT_EQ(ConnectionsOnAThread(true, 3), std::make_pair(1, 1));
}

// A kept connection that the server closed after its answer is found dead by
// a later transfer, long after the one that opened it ended: each request
// still gets its answer on a new connection.
TEST(HttpTransfer, AKeptConnectionTheServerClosedIsReplaced) {
  TestServer server;
  std::thread([&] {
    ReuseConnectionsOnThisThread();
    for (int i = 0; i < 4; ++i) {
      // With close set, the server drops each connection after its answer, so four fetches need
      // four connections.
      server.SetReply({.body = "answer " + std::to_string(i), .close = true});
      EXPECT_EQ(FetchAll(TestRequest(server.Url("/n"))).body, "answer " + std::to_string(i));
    }
  }).join();
  EXPECT_EQ(server.ConnectionCount(), 4);
}

// A transfer made while another of the thread is alive opens its own
// connection; the kept one serves the thread again afterwards.
TEST(HttpTransfer, TwoTransfersAliveOnAKeepingThreadEachHaveAConnection) {
  TestServer server;
  server.SetReply({.body = std::string(600000, 'x')});
  std::thread([&] {
    ReuseConnectionsOnThisThread();
    HttpTransfer first;
    // first keeps its connection busy, with its body not yet read, while the second transfer runs.
    ASSERT_TRUE(first.Send(TestRequest(server.Url("/first"))));
    const Outcome second = FetchAll(TestRequest(server.Url("/second")));
    EXPECT_EQ(second.body.size(), 600000u);
    char chunk[4096];
    std::size_t read = 0;
    while (std::size_t count = first.Read(chunk, sizeof chunk)) read += count;
    EXPECT_EQ(read, 600000u);
    EXPECT_EQ(first.BodyStatus(), BodyState::Complete);
  }).join();
  // Two connections: one for first, and a new one for the second transfer while first was still
  // alive.
  EXPECT_EQ(server.ConnectionCount(), 2);
}

}  // namespace
