/*
 * Tests WinHttpCrackUrl on UTF-16 URLs. Setting a component's length to -1 asks for a pointer into
 * the input together with its length. Valid http and https URLs give a scheme, host, port, path
 * and extra info, with default ports filled in. Other schemes, an empty host and bad ports fail
 * the call, as do a URL_COMPONENTS of the wrong size and nonzero flags.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/winhttp/WinHttp.h"

namespace {

// Cases with ok false give only the URL; they stop after the call, so the other fields keep their
// defaults.
struct CrackCase {
  std::u16string url;
  bool ok;
  INTERNET_SCHEME scheme = 0;
  std::u16string host = {};
  INTERNET_PORT port = 0;
  std::u16string path = {};
  std::u16string extra = {};
};

// A null pointer becomes an empty string, so a component that is absent compares equal to u"".
std::u16string Piece(const char16_t* pointer, DWORD length) {
  return pointer == nullptr ? std::u16string() : std::u16string(pointer, length);
}

TEST(WinHttpCrackUrl, SplitsTheRecordsComponents) {
  // Default ports are 80 and 443, and the scheme matches in any case while the host keeps its
  // case. User info is skipped, IPv6 brackets are stripped, and "://" inside a query stays in the
  // extra part. CR LF in the path is kept as it is. Port 0, port 65536, a non-numeric port and an
  // empty host are refused.
  const CrackCase cases[] = {
      {u"http://example.com/a/b?x=1#f", true, INTERNET_SCHEME_HTTP, u"example.com", 80, u"/a/b",
       u"?x=1#f"},
      {u"HTTPS://Example.com", true, INTERNET_SCHEME_HTTPS, u"Example.com", 443, u"", u""},
      {u"http://h:8080?q=1", true, INTERNET_SCHEME_HTTP, u"h", 8080, u"", u"?q=1"},
      {u"http://u:p@h:81/p", true, INTERNET_SCHEME_HTTP, u"h", 81, u"/p", u""},
      {u"http://[::1]:9/x", true, INTERNET_SCHEME_HTTP, u"::1", 9, u"/x", u""},
      {u"http://h/p?next=http://other/", true, INTERNET_SCHEME_HTTP, u"h", 80, u"/p",
       u"?next=http://other/"},
      {u"http://h/a\r\nX: y", true, INTERNET_SCHEME_HTTP, u"h", 80, u"/a\r\nX: y", u""},
      {u"ftp://h/", false},
      {u"h/a", false},
      {u"", false},
      {u"http:///a", false},
      {u"http://h:0/", false},
      {u"http://h:65536/", false},
      {u"http://h:8x/", false},
  };
  for (const CrackCase& c : cases) {
    // The case URLs are ASCII, so copying each UTF-16 unit into a char keeps the trace readable.
    SCOPED_TRACE(std::string(c.url.begin(), c.url.end()));
    URL_COMPONENTS parts{};
    // The library's own size is used, because the second test shows that sizeof(URL_COMPONENTS) is
    // refused.
    parts.dwStructSize = vantrel::kUrlComponentsSize;
    parts.dwSchemeLength = parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    ASSERT_EQ(WinHttpCrackUrl(c.url.c_str(), static_cast<DWORD>(c.url.size()), 0, &parts), c.ok);
    if (!c.ok)
      continue;
    EXPECT_EQ(parts.nScheme, c.scheme);
    EXPECT_EQ(Piece(parts.lpszHostName, parts.dwHostNameLength), c.host);
    EXPECT_EQ(parts.nPort, c.port);
    EXPECT_EQ(Piece(parts.lpszUrlPath, parts.dwUrlPathLength), c.path);
    EXPECT_EQ(Piece(parts.lpszExtraInfo, parts.dwExtraInfoLength), c.extra);
    EXPECT_EQ(parts.lpszUserName, nullptr) << "not asked for";
  }
}

TEST(WinHttpCrackUrl, RefusesAWrongRecordSizeOrFlags) {
  const char16_t* url = u"http://h/";
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof(URL_COMPONENTS);
  // sizeof(URL_COMPONENTS) is rejected as a record size.
  EXPECT_FALSE(WinHttpCrackUrl(url, 0, 0, &parts));
  parts.dwStructSize = vantrel::kUrlComponentsSize;
  // A flags value of 1 is rejected even when the record size is right.
  EXPECT_FALSE(WinHttpCrackUrl(url, 0, 1, &parts));
  EXPECT_TRUE(WinHttpCrackUrl(url, 0, 0, &parts)) << "length 0 reads up to the NUL";
}

}  // namespace
