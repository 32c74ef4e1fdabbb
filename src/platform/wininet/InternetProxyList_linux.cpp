/*
 * Chooses the proxy for a request from WinINet-style lists. A host that matches the bypass list
 * gets an empty result, meaning direct, before the proxy list is consulted for the scheme. Bypass
 * entries and the host are lower-cased, and each entry must match the whole host.
 */
#include "platform/wininet/InternetProxyList_linux.h"

#include <algorithm>
#include <string>

#include "platform/net/ProxyList_linux.h"
#include "text/ByteRules.h"

namespace vantrel {

namespace {

// "*" matches any run; iterative with one back-track point, so a hostile
// pattern costs linear time per star. Both sides come lower-cased.
bool WildcardMatch(std::string_view pattern, std::string_view text) {
  // For pattern "a*c" and text "abc": 'a' matches; the star records starP 1 and starT 1; 'c' does
  // not match 'b', so p returns to 2 and t to 2; then 'c' matches, and p reaches 3 at the end.
  std::size_t p = 0, t = 0, starP = std::string_view::npos, starT = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starT = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool Bypassed(std::string_view bypassList, std::string_view host) {
  const std::string lowerHost = ToLowerAscii(host);
  const std::string lowerList = ToLowerAscii(bypassList);
  std::size_t pos = 0;
  while (pos < lowerList.size()) {
    // Semicolons, blanks and tabs all separate entries. Adjacent separators give empty entries,
    // which are skipped.
    const std::size_t end = std::min(lowerList.find_first_of("; \t", pos), lowerList.size());
    const std::string_view entry = std::string_view(lowerList).substr(pos, end - pos);
    pos = end + 1;
    if (entry.empty())
      continue;
    // "<local>" matches any host without a dot, such as "localhost", but not a dotted address like
    // 127.0.0.1.
    if (entry == "<local>") {
      if (lowerHost.find('.') == std::string::npos)
        return true;
    } else if (WildcardMatch(entry, lowerHost)) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::string ProxyForRequest(std::string_view proxyList, std::string_view bypassList,
                            std::string_view scheme, std::string_view host) {
  if (Bypassed(bypassList, host))
    return std::string();
  return ProxyForScheme(proxyList, scheme, ProxyListRules::WinInet);
}

}  // namespace vantrel
