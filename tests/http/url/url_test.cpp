#include <gtest/gtest.h>

#include <optional>

#include "http/Url.h"

using namespace vantrel;

namespace {

struct SplitCase {
  const char* url;
  const char* host;
  int port;
  const char* path;
};

void PrintTo(const SplitCase& c, std::ostream* out) {
  *out << c.url;
}

class UrlSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(UrlSplit, HostPortAndPath) {
  const SplitCase& c = GetParam();
  const TextValue url = c.url;
  EXPECT_EQ(UrlHost(url), c.host);
  EXPECT_EQ(UrlPort(url), c.port);
  EXPECT_EQ(UrlPath(url), c.path);
  EXPECT_EQ(url, c.url);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UrlSplit,
    testing::Values(SplitCase{"HTTPS://WWW.Example.COM/Track/A?Q=1#Top", "www.example.com", 443,
                              "/Track/A?Q=1#Top"},
                    SplitCase{"https://api.example.com:8443/v1/items?id=7", "api.example.com", 8443,
                              "/v1/items?id=7"},
                    SplitCase{"https://example.com", "example.com", 443, "/"},
                    SplitCase{"Example.com/a/B", "example.com", 80, "/a/B"},
                    SplitCase{"http://example.com:8080", "example.com", 8080, "/"},
                    // A query straight after the host belongs to the host.
                    SplitCase{"http://example.com?x=1", "example.com?x=1", 80, "/"},
                    // Without a scheme, an "http://" further on is where the host starts.
                    SplitCase{"example.com/go?to=http://other.org/x", "other.org", 80, "/x"},
                    // User information is not recognised.
                    SplitCase{"http://user:pass@example.com/p", "user", 0, "/p"},
                    SplitCase{"http://example.com:/x", "example.com", 0, "/x"},
                    SplitCase{"http://example.com:abc/x", "example.com", 0, "/x"},
                    SplitCase{"http://example.com: 81/x", "example.com", 81, "/x"},
                    SplitCase{"", "", 80, "/"}));

// The host's text also occurs in the scheme: host and path are looked for
// after the "://", never by searching for the host.
INSTANTIATE_TEST_SUITE_P(HostTextInTheScheme, UrlSplit,
                         testing::Values(SplitCase{"http://h/x", "h", 80, "/x"},
                                         SplitCase{"http://t/p/q", "t", 80, "/p/q"},
                                         SplitCase{"HTTP://P:81/Q", "p", 81, "/Q"},
                                         SplitCase{"https://s/x?h=1", "s", 443, "/x?h=1"},
                                         SplitCase{"https://ht/", "ht", 443, "/"},
                                         SplitCase{"a.com/go?to=http://p/x", "p", 80, "/x"},
                                         SplitCase{"http:///x", "", 80, "/x"}));

// A bracketed IPv6 literal is the host, brackets and all; its port follows "]:".
INSTANTIATE_TEST_SUITE_P(
    BracketedIpv6Literal, UrlSplit,
    testing::Values(SplitCase{"http://[::1]:8080/p", "[::1]", 8080, "/p"},
                    SplitCase{"http://[::1]/p", "[::1]", 80, "/p"},
                    SplitCase{"HTTPS://[2001:DB8::1]:8443", "[2001:db8::1]", 8443, "/"},
                    SplitCase{"https://[2001:db8::1]/a:b", "[2001:db8::1]", 443, "/a:b"},
                    SplitCase{"[::1]:81/x", "[::1]", 81, "/x"},
                    SplitCase{"http://[::1]:/x", "[::1]", 0, "/x"}));

struct HostCase {
  const char* url;
  bool mainDomainOnly;
  bool keepPort;
  std::optional<int> levels;
  const char* host;
};

class UrlHostOptions : public testing::TestWithParam<HostCase> {};

TEST_P(UrlHostOptions, SelectsTheLabels) {
  const HostCase& c = GetParam();
  EXPECT_EQ(UrlHost(c.url, c.mainDomainOnly, c.keepPort, c.levels), c.host);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UrlHostOptions,
    testing::Values(
        HostCase{"http://www.example.com:8080/x", true, false, std::nullopt, "example.com"},
        HostCase{"http://www.example.com:8080/x", true, true, std::nullopt, "example.com:8080"},
        HostCase{"http://www.example.com:8080/x", false, true, std::nullopt,
                 "www.example.com:8080"},
        HostCase{"http://localhost/x", true, false, std::nullopt, "localhost"},
        HostCase{"HTTP://A.B.Example.COM/x", true, false, 1, "example.com"},
        HostCase{"HTTP://A.B.Example.COM/x", false, false, 1, "b.example.com"},
        HostCase{"https://a.b.example.com", true, false, 0, "com"},
        HostCase{"https://a.b.example.com", false, false, 0, "example.com"},
        HostCase{"https://a.b.example.com", false, false, -3, "example.com"},
        HostCase{"a.b.example.com", true, false, 9, "a.b.example.com"},
        HostCase{"a.b.example.com", false, false, 9, "a.b.example.com"},
        HostCase{"https://www.example.com:8443/", true, false, 1, "example.com"},
        HostCase{"https://www.example.com:8443/", true, true, 1, "example.com:8443"},
        HostCase{"https://www.example.com:8443/", false, false, 1, "www.example.com"},
        HostCase{"", false, false, 1, ""}));

}  // namespace
