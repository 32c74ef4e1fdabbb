/*
 * Tests the WinInet-style A functions against a local TestServer: sizing a header query, reads
 * before the end and after it, escaping the object name, the flag that allows a redirect to https,
 * handle lifetimes and arguments that are refused. OpenRequest opens the usual chain of handles:
 * InternetOpenA, then InternetConnectA on it, then HttpOpenRequestA on that. Send and ReadAll
 * drive one request through it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/net/HttpTransfer_linux.h"
#include "platform/wininet/WinInet.h"
#include "support/TestServer.h"

using namespace vantrel;

namespace {

// One request's three handles, closed child first.
struct OpenRequest {
  // The handles are public so a test can close the parents early and null them out, as the
  // lifetime test does.
  HINTERNET internet = nullptr;
  HINTERNET connection = nullptr;
  HINTERNET request = nullptr;
  // Results are not checked here; the tests check Send instead. INTERNET_FLAG_NO_COOKIES is always
  // added to the caller's flags.
  OpenRequest(int port, const char* objectName, DWORD flags = 0) {
    internet = InternetOpenA("probe", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    connection = InternetConnectA(internet, "127.0.0.1", static_cast<INTERNET_PORT>(port), nullptr,
                                  nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    request = HttpOpenRequestA(connection, "GET", objectName, "HTTP/1.1", nullptr, nullptr,
                               flags | INTERNET_FLAG_NO_COOKIES, 0);
  }
  // The child is closed first; closing a handle that is already null just fails.
  ~OpenRequest() {
    InternetCloseHandle(request);
    InternetCloseHandle(connection);
    InternetCloseHandle(internet);
  }
  // Sends no extra headers and no body.
  BOOL Send() { return HttpSendRequestA(request, "", 0, "", 0); }
  // Reads until a call fails or returns 0 bytes. The 700-byte buffer splits a large body, so a
  // 5000-byte body takes eight reads.
  std::string ReadAll() {
    std::string body;
    char buffer[700];
    DWORD read = 0;
    while (InternetReadFile(request, buffer, sizeof buffer, &read) && read > 0) {
      body.append(buffer, read);
    }
    return body;
  }
};

TEST(WinInetApi, HeaderQueryFailsUntouchedWhenBlockAndNulDoNotFit) {
  TestServer server;
  OpenRequest open(server.Port(), "/");
  char buffer[4096];
  DWORD length = sizeof buffer;
  // A header query before Send fails.
  EXPECT_FALSE(HttpQueryInfoA(open.request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer, &length, nullptr));
  ASSERT_TRUE(open.Send());

  // With a null buffer and length 0, the call fails and reports the size needed, NUL included.
  length = 0;
  EXPECT_FALSE(
      HttpQueryInfoA(open.request, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &length, nullptr));
  const DWORD needed = length;  // block and NUL
  ASSERT_GT(needed, 20u);
  std::memset(buffer, 'Z', sizeof buffer);
  // One byte short: the call fails, the buffer stays all 'Z' and length is set to the full size
  // needed.
  length = needed - 1;
  EXPECT_FALSE(HttpQueryInfoA(open.request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer, &length, nullptr));
  EXPECT_EQ(length, needed);
  EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, 'Z'));

  // An exact fit succeeds, and length then excludes the NUL.
  length = needed;
  EXPECT_TRUE(HttpQueryInfoA(open.request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer, &length, nullptr));
  EXPECT_EQ(length, needed - 1);
  EXPECT_EQ(std::strlen(buffer), needed - 1);
  EXPECT_EQ(std::string(buffer, 17), "HTTP/1.1 200 OK\r\n");
  EXPECT_EQ(open.ReadAll(), "ok");
}

TEST(WinInetApi, ReadsGiveZeroBeforeSendAndAfterTheEnd) {
  TestServer server;
  server.SetReply({.body = std::string(5000, 'b')});
  OpenRequest open(server.Port(), "/");
  char buffer[16];
  DWORD read = 99;
  // A read before Send fails and sets read to 0 rather than leaving 99.
  EXPECT_FALSE(InternetReadFile(open.request, buffer, sizeof buffer, &read));
  EXPECT_EQ(read, 0u);
  ASSERT_TRUE(open.Send());
  EXPECT_EQ(open.ReadAll(), std::string(5000, 'b'));
  read = 99;
  // After the end of the body, a read succeeds with 0 bytes.
  EXPECT_TRUE(InternetReadFile(open.request, buffer, sizeof buffer, &read));
  EXPECT_EQ(read, 0u);
}

TEST(WinInetApi, BodyEndsAtResetAndReadsStayAtZero) {
  TestServer server;
  // The server resets the connection after sending 1000 bytes of the body.
  server.SetReply({.body = std::string(100000, 'r'), .resetAfter = 1000});
  OpenRequest open(server.Port(), "/");
  ASSERT_TRUE(open.Send());
  const std::string body = open.ReadAll();
  // Only a prefix of at most 1000 bytes arrives, and all of it is genuine body.
  EXPECT_LE(body.size(), 1000u);
  EXPECT_EQ(body, std::string(body.size(), 'r'));
  char buffer[16];
  DWORD read = 99;
  // After a reset, reads keep failing and report 0 bytes.
  EXPECT_FALSE(InternetReadFile(open.request, buffer, sizeof buffer, &read));
  EXPECT_EQ(read, 0u);
}

TEST(WinInetApi, ObjectNameIsEscapedButControlBytesAreRefused) {
  TestServer server;
  {
    // Bytes at or above 0x80, space and '"' are percent-escaped as %XX, and the fragment is
    // dropped.
    OpenRequest open(server.Port(), "/\xB2\xE9 \xD1\xAF?a=\"b\"#frag");
    ASSERT_TRUE(open.Send());
    EXPECT_EQ(server.LastRequest().target, "/%B2%E9%20%D1%AF?a=%22b%22");
  }
  {
    // A name without a leading slash gets one.
    OpenRequest open(server.Port(), "plain");
    ASSERT_TRUE(open.Send());
    EXPECT_EQ(server.LastRequest().target, "/plain");
  }
  // CR LF in the name makes Send fail, and nothing reaches the server, so the count stays at 2.
  OpenRequest injected(server.Port(), "/x HTTP/1.1\r\nX-Injected: 1\r\n\r\nGET /y");
  EXPECT_FALSE(injected.Send());
  EXPECT_EQ(server.RequestCount(), 2u);
}

TEST(WinInetApi, PlainRequestMayEndOnHttpsOnlyWithTheFlag) {
  TrustTestCa();
  TestServer secure(TestCertKind::Good);
  TestServer plain;
  // The plain server redirects every request to the https server.
  plain.SetReply(Reply::Redirect(302, secure.Url("/s")));
  OpenRequest refused(plain.Port(), "/up");
  // An http request that ends on https fails without the flag and leaves nothing to read.
  EXPECT_FALSE(refused.Send());
  EXPECT_EQ(refused.ReadAll(), "");
  OpenRequest allowed(plain.Port(), "/up", INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS);
  EXPECT_TRUE(allowed.Send());
  EXPECT_EQ(allowed.ReadAll(), "ok");
}

// The request still works after both of its parents are closed.
TEST(WinInetApi, RequestOutlivesItsParentsAndHandlesCloseOnce) {
  TestServer server;
  OpenRequest open(server.Port(), "/");
  EXPECT_TRUE(InternetCloseHandle(open.internet));
  EXPECT_TRUE(InternetCloseHandle(open.connection));
  // Each handle closes once; a second close and closing null both return FALSE.
  EXPECT_FALSE(InternetCloseHandle(open.connection));
  EXPECT_FALSE(InternetCloseHandle(nullptr));
  // A closed internet handle can no longer create connections.
  EXPECT_EQ(InternetConnectA(open.internet, "127.0.0.1", 80, nullptr, nullptr,
                             INTERNET_SERVICE_HTTP, 0, 0),
            nullptr);
  ASSERT_TRUE(open.Send());
  EXPECT_EQ(open.ReadAll(), "ok");
  // Nulled so the destructor does not close these handles a second time.
  open.internet = open.connection = nullptr;
}

TEST(WinInetApi, UnsupportedArgumentsGiveNullHandles) {
  // The proxy open type and type 0 are refused.
  EXPECT_EQ(InternetOpenA("a", INTERNET_OPEN_TYPE_PROXY, "", nullptr, 0), nullptr);
  EXPECT_EQ(InternetOpenA("a", 0, nullptr, nullptr, 0), nullptr);
  HINTERNET internet = InternetOpenA("a", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  ASSERT_NE(internet, nullptr);
  // Service 1, an empty host and a user name with a password each give a null handle.
  EXPECT_EQ(InternetConnectA(internet, "h", 80, nullptr, nullptr, 1, 0, 0), nullptr);
  EXPECT_EQ(InternetConnectA(internet, "", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0),
            nullptr);
  EXPECT_EQ(InternetConnectA(internet, "h", 80, "user", "pw", INTERNET_SERVICE_HTTP, 0, 0),
            nullptr);
  HINTERNET connection =
      InternetConnectA(internet, "h", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
  ASSERT_NE(connection, nullptr);
  // Version "HTTP/1.0", a referrer, and opening a request on an internet handle instead of a
  // connection are refused.
  EXPECT_EQ(HttpOpenRequestA(connection, "GET", "/", "HTTP/1.0", nullptr, nullptr, 0, 0), nullptr);
  EXPECT_EQ(HttpOpenRequestA(connection, "GET", "/", nullptr, "http://r/", nullptr, 0, 0), nullptr);
  EXPECT_EQ(HttpOpenRequestA(internet, "GET", "/", nullptr, nullptr, nullptr, 0, 0), nullptr);
  EXPECT_TRUE(InternetCloseHandle(connection));
  EXPECT_TRUE(InternetCloseHandle(internet));
}

}  // namespace
