/*
 * Tests redirect following in FetchAll: the method and body after each status, turning following
 * off, the bound on hops, targets that are refused and which lines survive a move to another
 * origin. RedirectOnce installs a handler that sends /start elsewhere and echoes any other target.
 * The Outcome then gives the final url, status and body, or sent false with
 * HttpError::RedirectFailed. Each refused case also checks that the target server got no request.
 */
#include <gtest/gtest.h>

#include "FetchAll.h"
#include "support/TestServer.h"

using namespace vantrel;

namespace {

// Answers /start with the given redirect and anything else with its path.
void RedirectOnce(TestServer& server, int status, std::string location) {
  // Status and location are captured by value because the handler is called after this function
  // returns; the location may be relative or absolute.
  server.SetHandler([status, location](const RecordedRequest& request) {
    if (request.target == "/start")
      return Reply::Redirect(status, location);
    return Reply{.body = "at " + request.target};
  });
}

TEST(HttpTransferRedirects, MethodAndBodyAfterEachKindOfRedirect) {
  struct Case {
    int status;
    std::string method, expectedMethod, expectedBody;
  };
  // 301, 302 and 303 turn POST into GET without a body, and 303 does so for any method; 307 and
  // 308 keep the method and body. The last case shows that 302 rewrites only POST, so PUT stays
  // PUT.
  const Case cases[] = {
      {301, "POST", "GET", ""},      {302, "POST", "GET", ""},        {303, "POST", "GET", ""},
      {303, "PUT", "GET", ""},       {307, "POST", "POST", "form=1"}, {308, "PUT", "PUT", "form=1"},
      {302, "PUT", "PUT", "form=1"},
  };
  for (const Case& c : cases) {
    TestServer server;
    RedirectOnce(server, c.status, "/next?q=1");
    // Each case sends the body "form=1", which is kept only when the method is.
    HttpRequest request = TestRequest(server.Url("/start"), c.method, "form=1");
    request.headerLines = {"Content-Type: application/x-www-form-urlencoded", "X-Keep: 1"};
    Outcome result = FetchAll(request);
    ASSERT_TRUE(result.sent) << c.status << c.method;
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, "at /next?q=1");
    // The outcome reports the URL after the hop, not the one requested.
    EXPECT_EQ(result.url, server.Url("/next?q=1"));
    RecordedRequest second = server.LastRequest();
    EXPECT_EQ(second.method, c.expectedMethod) << c.status << c.method;
    EXPECT_EQ(second.body, c.expectedBody) << c.status << c.method;
    // Content-Type follows the body: it is dropped exactly when the body is dropped.
    EXPECT_EQ(second.Header("Content-Type").has_value(), !c.expectedBody.empty());
    // Lines that do not describe the body survive every kind of redirect.
    EXPECT_EQ(second.Header("X-Keep"), "1");
  }
}

TEST(HttpTransferRedirects, NotFollowedWhenSwitchedOffOrNotARedirect) {
  TestServer server;
  RedirectOnce(server, 302, "/elsewhere");
  HttpRequest request = TestRequest(server.Url("/start"));
  // With following off, the 302 itself is the result: its status, its body and a single request.
  request.followRedirects = false;
  Outcome result = FetchAll(request);
  EXPECT_EQ(result.status, 302);
  EXPECT_EQ(result.body, "moved");
  EXPECT_EQ(server.RequestCount(), 1u);

  // 300 is not followed even when it carries a Location.
  server.SetReply({.status = 300, .reason = "Multiple Choices", .headers = {"Location: /x"}});
  EXPECT_EQ(FetchAll(TestRequest(server.Url("/start"))).status, 300);
  // A 302 without a Location is returned as it is, body included.
  server.SetReply({.status = 302, .reason = "Found", .body = "no location"});
  EXPECT_EQ(FetchAll(TestRequest(server.Url("/start"))).body, "no location");
}

TEST(HttpTransferRedirects, HopsAreBounded) {
  TestServer server;
  server.SetReply(Reply::Redirect(302, "/again"));
  HttpRequest request = TestRequest(server.Url("/start"));
  // The first request plus three followed hops makes four requests; the fourth redirect fails the
  // whole fetch, so sent is false.
  request.maxRedirects = 3;
  Outcome result = FetchAll(request);
  EXPECT_FALSE(result.sent);
  EXPECT_EQ(result.error, HttpError::RedirectFailed);
  EXPECT_EQ(server.RequestCount(), 4u);
}

TEST(HttpTransferRedirects, RefusesTargetsItMustNotFollow) {
  TrustTestCa();
  TestServer secure(TestCertKind::Good);
  TestServer plain;
  // Sends the https server's /start to an http URL on another server.
  RedirectOnce(secure, 302, plain.Url("/down"));
  Outcome downgrade = FetchAll(TestRequest(secure.Url("/start")));
  EXPECT_FALSE(downgrade.sent);
  EXPECT_EQ(downgrade.error, HttpError::RedirectFailed);
  // The downgrade is refused before any request reaches the plain server.
  EXPECT_EQ(plain.RequestCount(), 0u);

  HttpRequest allowed = TestRequest(secure.Url("/start"));
  // With allowHttpsToHttp set, the same hop is followed, and the plain server's default reply "ok"
  // comes back.
  allowed.allowHttpsToHttp = true;
  EXPECT_EQ(FetchAll(allowed).body, "ok");
  EXPECT_EQ(plain.LastRequest().target, "/down");

  // Schemes other than http(s) and a location that cannot be parsed are each refused. Each
  // RedirectOnce replaces the plain server's handler.
  for (const char* location : {"ftp://127.0.0.1/x", "file:///etc/passwd", "http://[bad"}) {
    RedirectOnce(plain, 302, location);
    Outcome refused = FetchAll(TestRequest(plain.Url("/start")));
    EXPECT_FALSE(refused.sent) << location;
    EXPECT_EQ(refused.error, HttpError::RedirectFailed) << location;
  }
}

TEST(HttpTransferRedirects, SecretsStayWithTheFirstOrigin) {
  TestServer first, other;
  HttpRequest request = TestRequest(first.Url("/start"));
  request.serverCredentials = HttpCredentials{"user", "pass"};
  // The caller's own Cookie and Authorization lines stand beside the serverCredentials.
  request.headerLines = {"Cookie: sid=1", "Authorization: Bearer t", "X-Other: kept"};

  RedirectOnce(first, 302, "/same");
  ASSERT_TRUE(FetchAll(request).sent);
  RecordedRequest same = first.LastRequest();
  EXPECT_EQ(same.target, "/same");
  EXPECT_EQ(same.Header("Cookie"), "sid=1");
  // Same origin: the Cookie line is kept, and only one Authorization line is sent.
  EXPECT_EQ(same.HeaderCount("Authorization"), 1);  // the given line replaces the credentials

  // Without the caller's Authorization line, the Basic header from serverCredentials is what the
  // first origin gets.
  request.headerLines = {"Cookie: sid=1", "X-Other: kept"};
  // other listens on a different port, so this is a different origin, and 307 keeps the method.
  RedirectOnce(first, 307, other.Url("/away"));
  ASSERT_TRUE(FetchAll(request).sent);
  EXPECT_EQ(first.Requests().at(first.RequestCount() - 1).Header("Authorization"),
            "Basic dXNlcjpwYXNz");
  RecordedRequest away = other.LastRequest();
  EXPECT_EQ(away.target, "/away");
  // At the new origin, the credentials header and the caller's Cookie line are both left out.
  EXPECT_FALSE(away.Header("Authorization"));
  EXPECT_FALSE(away.Header("Cookie"));
  // Lines that carry no secret are still sent on.
  EXPECT_EQ(away.Header("X-Other"), "kept");
}

}  // namespace
