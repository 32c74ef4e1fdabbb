// The text rules the two HTTP stand-ins share, where their rules differ.
#include <gtest/gtest.h>

#include "platform/net/HttpText.h"
#include "platform/net/ProxyList_linux.h"

using namespace vantrel;

namespace {

TEST(ProxyForScheme, EachApiReadsTheListByItsOwnRules) {
  struct Case {
    const char* list;
    const char* scheme;
    const char* winHttp;
    const char* winInet;
  } const cases[] = {
      // the first entry that applies, against the one named for the scheme
      {"all:9;http=p:1", "http", "all:9", "p:1"},
      {"HTTP=p:1 https=q:2", "https", "q:2", "q:2"},
      // an entry without a host is passed over, or chosen and goes direct
      {"http=;all:9", "http", "all:9", ""},
      // any scheme prefix, against "http://" and a trailing "/"
      {"socks://s:1", "http", "s:1", "socks://s:1"},
      {"http://proxy:81/", "http", "proxy:81/", "proxy:81"},
      {"[::1]", "https", "[::1]:80", "[::1]:80"},
      {"", "http", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProxyForScheme(c.list, c.scheme, ProxyListRules::WinHttp), c.winHttp) << c.list;
    EXPECT_EQ(ProxyForScheme(c.list, c.scheme, ProxyListRules::WinInet), c.winInet) << c.list;
  }
}

TEST(EscapeObjectName, EscapesFromItsBoundaryAndLeavesControlBytes) {
  EXPECT_EQ(EscapeObjectName("a b\x7F\xD6\xD0#frag", 0x7F), "/a%20b%7F%D6%D0");
  EXPECT_EQ(EscapeObjectName("a b\x7F\xD6\xD0#frag", 0x80), "/a%20b\x7F%D6%D0");
  EXPECT_EQ(EscapeObjectName("/x\r\n{y}", 0x80), "/x\r\n%7By%7D");
  EXPECT_EQ(EscapeObjectName("", 0x80), "/");
  EXPECT_EQ(EscapeObjectName("#only", 0x80), "/");
}

TEST(HeaderLine, MatchesTheNameWithoutRegardToCase) {
  EXPECT_TRUE(HeaderNameIs("content-TYPE : text/html", "Content-Type"));
  EXPECT_FALSE(HeaderNameIs("Content-Types: x", "Content-Type"));
  EXPECT_FALSE(HeaderNameIs("\xC4\xE3: x", "\xC4\xC3"));
  EXPECT_EQ(HeaderLineValue("Location: \t/next \t", " \t"), "/next");
  EXPECT_EQ(HeaderLineValue("User-Agent:\tUA ", " "), "\tUA");
  EXPECT_EQ(HeaderLineValue("no colon", " "), "");
  // A colon that is the second byte of a double-byte character is no colon.
  EXPECT_EQ(HeaderLineValue("\x81:a: b", " "), "b");
}

TEST(HeaderLine, AControlByteOtherThanTabIsUnsafe) {
  EXPECT_TRUE(IsSafeHeaderText("X-A: 1\t2 \xD6\xD0"));
  for (const char* line : {"a\rb", "a\nb", "a\x7F", "a\x1F"})
    EXPECT_FALSE(IsSafeHeaderText(line)) << line;
  EXPECT_FALSE(IsSafeHeaderText(std::string_view("a\0b", 3)));
}

}  // namespace
