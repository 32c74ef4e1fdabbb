// Answers with monstrous header blocks, certificates that must not be
// trusted, and redirects that loop or lead where they must not: the caller
// gets the clients' empty results and failure texts, nothing is sent where it
// must not go, and the next call works.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "hostile/Hostile.h"
#include "platform/net/HttpTransfer_linux.h"
#include "support/TestServer.h"
#include "text/TextOps.h"

using namespace vantrel;

namespace {

class HostileAnswer : public testing::Test {
 protected:
  void SetUp() override {
    ClearProcessCookies();
    TrustTestCa();
  }
};

// Either client, given extra header lines and a cookie text; `refused` is the
// status text of a request refused before sending (UTF-8; WinINet has none).
struct Client {
  const char* name;
  const char* refused;
  Fetched (*fetch)(const std::string& url, const TextValue& headers, TextValue& cookies);
};

const Client kClients[] = {
    {"WinHttpFetch", "710 设置协议头失败!",
     [](const std::string& url, const TextValue& headers, TextValue& cookies) {
       WinHttpFetchParams params;
       params.headers = headers;
       params.cookies = &cookies;
       return ViaWinHttp(url, params);
     }},
    {"WinInetFetch", "",
     [](const std::string& url, const TextValue& headers, TextValue& cookies) {
       TextValue lines = headers;
       WinInetFetchParams params;
       params.headers = &lines;
       params.cookies = &cookies;
       return ViaWinInet(url, params);
     }},
};

bool HasLine(const RecordedRequest& request, const std::string& line) {
  return std::find(request.headerLines.begin(), request.headerLines.end(), line) !=
         request.headerLines.end();
}

void ExpectBothClientsWorkOn(const TestServer& healthy) {
  Fetched winHttp = ViaWinHttp(healthy.Url("/"));
  EXPECT_EQ(winHttp.body, "next");
  EXPECT_EQ(winHttp.status, "200 OK");
  EXPECT_EQ(ViaWinInet(healthy.Url("/")).body, "next");
}

TEST_F(HostileAnswer, OneHeaderOfOneMegabyteIsRefusedAsAWhole) {
  // No client keeps a header line of 1 MB: the answer is refused like a
  // malformed one rather than half taken, and memory stays small.
  TestServer server;
  server.SetReply({.headers = {"X-Huge: " + std::string(1 << 20, 'h')}, .body = "body"});
  std::int64_t base = StartMemoryWatch();
  Fetched winHttp = ViaWinHttp(server.Url("/"));
  EXPECT_EQ(winHttp.body, "");
  EXPECT_EQ(winHttp.status, Gbk("712 服务器未响应!"));
  Fetched winInet = ViaWinInet(server.Url("/"));
  EXPECT_EQ(winInet.body, "");
  EXPECT_EQ(winInet.headers, TextValue(5000, ' '));
  EXPECT_LT(PeakGrowth(base), kAllocatorSlack);

  TestServer healthy;
  healthy.SetReply({.body = "next"});
  ExpectBothClientsWorkOn(healthy);
}

TEST_F(HostileAnswer, TenThousandCookieLinesAreCollectedAndMerged) {
  // Every line is walked and every cookie merged into the caller's text; the
  // WinINet header buffer of 5000 bytes cannot hold the block, so it keeps
  // its blanks and collects nothing, while both still return the body.
  constexpr int kLines = 10'000;
  std::vector<std::string> lines;
  for (int i = 0; i < kLines; ++i) lines.push_back("Set-Cookie: c" + std::to_string(i) + "=v");
  TestServer server;
  server.SetReply({.headers = lines, .body = "body"});

  TextValue cookies = "c0=old; keep=1";
  TextValue returned;
  WinHttpFetchParams params;
  params.cookies = &cookies;
  params.returnedCookies = &returned;
  Fetched winHttp = ViaWinHttp(server.Url("/"), params);
  EXPECT_EQ(winHttp.body, "body");
  EXPECT_EQ(winHttp.status, "200 OK");
  EXPECT_EQ(cookies, returned);
  // The response's cookies first, in their order, then the old one it did not set.
  EXPECT_EQ(cookies.rfind("c0=v; c1=v; ", 0), 0u) << cookies.substr(0, 40);
  const std::string tail = "; c9999=v; keep=1";
  EXPECT_EQ(cookies.compare(cookies.size() - tail.size(), tail.size(), tail), 0);
  EXPECT_EQ(cookies.find("old"), std::string::npos);

  TextValue inetCookies = "keep=1";
  TextValue inetReturned = "stale";
  WinInetFetchParams inetParams;
  inetParams.cookies = &inetCookies;
  inetParams.returnedCookies = &inetReturned;
  Fetched winInet = ViaWinInet(server.Url("/"), inetParams);
  EXPECT_EQ(winInet.body, "body");
  EXPECT_EQ(winInet.headers, TextValue(5000, ' '));
  EXPECT_EQ(inetCookies, "keep=1");
  EXPECT_EQ(inetReturned, "keep=1");
}

TEST_F(HostileAnswer, CertificatesThatMustNotBeTrustedSendNothing) {
  for (TestCertKind kind : {TestCertKind::WrongHost, TestCertKind::Expired}) {
    TestServer server(kind);
    server.SetReply({.body = "secret"});
    WinHttpFetchParams params;
    params.method = 1;
    params.postData = "password=1";
    Fetched winHttp = ViaWinHttp(server.Url("/"), params);
    EXPECT_EQ(winHttp.body, "");
    EXPECT_EQ(winHttp.status, Gbk("711 发送请求失败!"));
    WinInetFetchParams inetParams;
    inetParams.method = 1;
    inetParams.postData = "password=1";
    Fetched winInet = ViaWinInet(server.Url("/"), inetParams);
    EXPECT_EQ(winInet.body, "");
    EXPECT_EQ(winInet.headers, TextValue(5000, ' '));
    // The handshake failed before a byte of the request went out.
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_GE(server.ConnectionCount(), 2);
  }
  TestServer healthy(TestCertKind::Good);
  healthy.SetReply({.body = "next"});
  ExpectBothClientsWorkOn(healthy);
}

// A peer that takes the connection and never answers the TLS hello: each
// client gives up after one time-out, and WinHTTP's send is what failed.
TEST_F(HostileAnswer, StalledHandshakeEndsAfterOneTimeOut) {
  struct Case {
    const char* name;
    Fetched (*fetch)(const std::string& url);
    const char* status;  // UTF-8; WinINet has none
  };
  const Case cases[] = {
      {"WinHttpFetch", [](const std::string& url) { return ViaWinHttp(url); }, "711 发送请求失败!"},
      {"WinInetFetch", [](const std::string& url) { return ViaWinInet(url); }, ""},
  };
  SilentListener silent;
  const std::string url = "https://127.0.0.1:" + std::to_string(silent.Port()) + "/";
  for (const Case& c : cases) {
    Fetched got = c.fetch(url);
    EXPECT_EQ(got.body, "") << c.name;
    EXPECT_EQ(got.status, Gbk(c.status)) << c.name;
    // Twice the time-out would be 2 * kIdleSeconds.
    EXPECT_GE(got.seconds, kIdleSeconds - 0.2) << c.name;
    EXPECT_LT(got.seconds, kIdleSeconds + 1.5) << c.name;
  }
}

TEST_F(HostileAnswer, RedirectLoopEndsAfterABoundedNumberOfHops) {
  TestServer server;
  server.SetHandler([](const RecordedRequest& request) {
    return Reply::Redirect(302, request.target == "/a" ? "/b" : "/a");
  });
  Fetched winHttp = ViaWinHttp(server.Url("/a"));
  EXPECT_EQ(winHttp.body, "");
  EXPECT_EQ(winHttp.status, Gbk("712 服务器未响应!"));
  std::size_t afterWinHttp = server.RequestCount();
  EXPECT_LE(afterWinHttp, static_cast<std::size_t>(kDefaultMaxRedirects) + 1);
  EXPECT_EQ(ViaWinInet(server.Url("/a")).body, "");
  EXPECT_LE(server.RequestCount() - afterWinHttp,
            static_cast<std::size_t>(kDefaultMaxRedirects) + 1);
}

TEST_F(HostileAnswer, RedirectToAnotherSchemeIsNotFollowed) {
  // A file: target must not hand a local file to the caller; an ftp: one
  // must not open a connection of another protocol.
  TestServer ftpPort;  // would see any connection an ftp: redirect made
  for (const std::string& target : {std::string("file:///etc/passwd"),
                                    "ftp://127.0.0.1:" + std::to_string(ftpPort.Port()) + "/"}) {
    TestServer server;
    server.SetReply(Reply::Redirect(302, target));
    Fetched winHttp = ViaWinHttp(server.Url("/"));
    EXPECT_EQ(winHttp.body, "") << target;
    EXPECT_EQ(winHttp.status, Gbk("712 服务器未响应!")) << target;
    EXPECT_EQ(ViaWinInet(server.Url("/")).body, "") << target;
    EXPECT_EQ(server.RequestCount(), 2u) << target;
  }
  EXPECT_EQ(ftpPort.ConnectionCount(), 0);
}

TEST_F(HostileAnswer, CredentialsNeverFollowARedirectToAnotherHost) {
  TestServer other;  // reached as "localhost": another host for the clients
  other.SetReply({.body = "landed"});
  TestServer first;
  first.SetReply(
      Reply::Redirect(302, "http://localhost:" + std::to_string(other.Port()) + "/landing"));

  WinHttpFetchParams params;
  params.userName = "user";
  params.password = "secret";
  TextValue cookies = "sid=1";
  params.cookies = &cookies;
  Fetched winHttp = ViaWinHttp(first.Url("/"), params);
  EXPECT_EQ(winHttp.body, "landed");
  ASSERT_EQ(other.RequestCount(), 1u);
  EXPECT_TRUE(first.LastRequest().Header("Authorization").has_value());
  EXPECT_EQ(other.LastRequest().Header("Authorization"), std::nullopt);
  EXPECT_EQ(other.LastRequest().Header("Cookie"), std::nullopt);

  TextValue headers = "Authorization: Basic dXNlcjpzZWNyZXQ=";
  TextValue inetCookies = "sid=1";
  WinInetFetchParams inetParams;
  inetParams.headers = &headers;
  inetParams.cookies = &inetCookies;
  EXPECT_EQ(ViaWinInet(first.Url("/"), inetParams).body, "landed");
  ASSERT_EQ(other.RequestCount(), 2u);
  EXPECT_EQ(first.LastRequest().Header("Authorization"), "Basic dXNlcjpzZWNyZXQ=");
  EXPECT_EQ(other.LastRequest().Header("Authorization"), std::nullopt);
  EXPECT_EQ(other.LastRequest().Header("Cookie"), std::nullopt);
}

TEST_F(HostileAnswer, PortBeyondSixteenBitsSendsNothing) {
  // Each of these ports, narrowed to 16 bits, is the server's own.
  TestServer server;
  const int port = server.Port();
  for (int wide : {port + 0x10000, port + 0x30000, port - 0x10000}) {
    SCOPED_TRACE(wide);
    const std::string url = "http://127.0.0.1:" + std::to_string(wide) + "/x";
    Fetched winHttp = ViaWinHttp(url);
    EXPECT_EQ(winHttp.body, "");
    EXPECT_EQ(winHttp.status, Gbk("701 解析URL地址失败!"));
    TextValue headers = "X-Mine: 1";
    WinInetFetchParams inetParams;
    inetParams.headers = &headers;
    Fetched winInet = ViaWinInet(url, inetParams);
    EXPECT_EQ(winInet.body, "");
    EXPECT_EQ(winInet.headers, "") << "refused before a connection: nothing written";
    EXPECT_EQ(headers, "X-Mine: 1");
  }
  EXPECT_EQ(server.ConnectionCount(), 0);
}

TEST_F(HostileAnswer, TabInAHeaderValueIsWhitespace) {
  // A caller's TAB goes out as given, and a server's "Set-Cookie:<TAB>a=1"
  // (valid HTTP) gives a cookie text that the next call sends.
  TestServer server;
  server.SetHandler([](const RecordedRequest& request) {
    return request.target == "/set" ? Reply{.headers = {"Set-Cookie:\ta=1"}, .body = "set"}
                                    : Reply{.body = "next"};
  });
  for (const Client& client : kClients) {
    SCOPED_TRACE(client.name);
    TextValue cookies;
    EXPECT_EQ(client.fetch(server.Url("/set"), "X-A: a\tb", cookies).body, "set");
    EXPECT_TRUE(HasLine(server.LastRequest(), "X-A: a\tb"));
    EXPECT_EQ(cookies, "\ta=1");
    EXPECT_EQ(client.fetch(server.Url("/next"), "X-B: \t2", cookies).body, "next");
    EXPECT_EQ(server.LastRequest().Header("Cookie"), "a=1");
    EXPECT_TRUE(HasLine(server.LastRequest(), "X-B: \t2"));
  }
}

TEST_F(HostileAnswer, CookieTextThatCouldBreakItsLineSendsNothing) {
  // Both clients count the same bytes as control bytes, and refuse such a
  // text before anything is sent or written.
  TestServer server;
  for (const Client& client : kClients) {
    for (const char* text : {"a=1\r\nX-Injected: 1", "a=1\nX-Injected: 1", "a=1\rX-Injected: 1",
                             "a=1\x01", "a=1\x7F"}) {
      SCOPED_TRACE(std::string(client.name) + " " + text);
      TextValue cookies = text;
      Fetched got = client.fetch(server.Url("/"), "", cookies);
      EXPECT_EQ(got.body, "");
      EXPECT_EQ(got.status, Gbk(client.refused));
      EXPECT_EQ(got.headers, "");
      EXPECT_EQ(cookies, text);
    }
  }
  EXPECT_EQ(server.ConnectionCount(), 0);
}

TEST_F(HostileAnswer, BareCrInAHeaderLineIsReadAsASpace) {
  // Nothing a caller gets back holds the CR, so the cookie text merged from
  // such a line still works for the next call.
  TestServer server;
  server.SetHandler([](const RecordedRequest& request) {
    return request.target == "/set"
               ? Reply{.headers = {"Set-Cookie: a=b\rX-Evil: 1", "X-Note: x\ry"}, .body = "set"}
               : Reply{.body = "next"};
  });
  for (const Client& client : kClients) {
    SCOPED_TRACE(client.name);
    TextValue cookies = "k=1";
    Fetched got = client.fetch(server.Url("/set"), "", cookies);
    EXPECT_EQ(got.body, "set");
    EXPECT_NE(got.headers.find("\r\nX-Note: x y\r\n"), std::string::npos);
    EXPECT_EQ(ReplaceText(got.headers, "\r\n", "").find('\r'), std::string::npos);
    EXPECT_EQ(cookies, "a=bX-Evil:1; k=1");
    EXPECT_EQ(client.fetch(server.Url("/next"), "", cookies).body, "next");
    EXPECT_EQ(server.LastRequest().Header("Cookie"), "a=bX-Evil:1; k=1");
  }
}

}  // namespace
