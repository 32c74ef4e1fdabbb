// Helpers shared by the WinHttpFetch tests against the loopback servers, on
// both systems.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/RecordedRequest.h"

namespace vantrel {

// The request's header lines without the ones the transport adds (Host, a
// body's Content-Length, the platform's Connection), in order.
inline std::vector<std::string> CallerLines(const RecordedRequest& request) {
  std::vector<std::string> lines;
  for (const std::string& line : request.headerLines) {
    if (line.rfind("Host:", 0) == 0 || line.rfind("Content-Length:", 0) == 0 ||
        line.rfind("Connection:", 0) == 0)
      continue;
    lines.push_back(line);
  }
  return lines;
}

// A call keeps nothing from one test to the next: the tests need no set-up.
using WinHttpFetchTest = ::testing::Test;

inline const std::string kUserAgentLine =
    "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)";
inline const std::string kAcceptLine = "Accept: text/html, application/xhtml+xml, */*";
inline const std::string kEncodingLine = "Accept-Encoding: gbk, GB2312";
inline const std::string kLanguageLine = "Accept-Language: zh-cn";
inline const std::string kFormTypeLine = "Content-Type: application/x-www-form-urlencoded";
inline const std::string kCacheLine = "Cache-Control: no-cache";

}  // namespace vantrel
