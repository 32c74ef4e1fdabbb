/*
 * Picks the proxy one scheme's requests go through: ProxyForScheme splits the list into entries,
 * matches each entry's name against the scheme under the chosen rules, and passes the chosen value
 * through Address, which strips a scheme prefix and supplies port 80.
 */
#include "platform/net/ProxyList_linux.h"

#include <algorithm>
#include <optional>

#include "text/ByteRules.h"

namespace vantrel {

namespace {

std::string Address(std::string_view value, ProxyListRules rules) {
  if (rules == ProxyListRules::WinHttp) {
    const std::size_t prefix = value.find("://");
    if (prefix != std::string_view::npos)
      value.remove_prefix(prefix + 3);
  } else {
    if (StartsWithIgnoringAsciiCase(value, "http://"))
      value.remove_prefix(7);
    while (!value.empty() && value.back() == '/') value.remove_suffix(1);
  }
  if (value.empty())
    return std::string();
  std::string address(value);
  const bool bracketed = address.front() == '[';
  const std::size_t colon = address.rfind(':');
  // A colon counts as a port separator only after the closing bracket of an IPv6 literal: "[::1]"
  // becomes "[::1]:80" and "proxy" becomes "proxy:80".
  const bool hasPort = colon != std::string::npos && (!bracketed || colon > address.rfind(']'));
  if (!hasPort)
    address += ":80";
  return address;
}

}  // namespace

std::string ProxyForScheme(std::string_view proxyList, std::string_view scheme,
                           ProxyListRules rules) {
  std::optional<std::string> forScheme, forAll;
  std::size_t pos = 0;
  while (pos < proxyList.size()) {
    // Each of ';', space and tab ends an entry; a run of them leaves empty entries, which are
    // skipped below.
    const std::size_t end = std::min(proxyList.find_first_of("; \t", pos), proxyList.size());
    const std::string_view entry = proxyList.substr(pos, end - pos);
    pos = end + 1;
    if (entry.empty())
      continue;
    const std::size_t equals = entry.find('=');
    const std::string_view name =
        equals == std::string_view::npos ? std::string_view() : entry.substr(0, equals);
    const std::string_view value =
        equals == std::string_view::npos ? entry : entry.substr(equals + 1);
    if (rules == ProxyListRules::WinHttp) {
      if (!name.empty() && !EqualsIgnoringAsciiCase(name, scheme))
        continue;
      std::string address = Address(value, rules);
      if (!address.empty())
        return address;
    } else if (equals == std::string_view::npos) {
      // Only the first entry of each kind is kept, even when it is empty, so under WinInet rules
      // "http=;p" sends http direct while https gets "p:80".
      if (!forAll)
        forAll = Address(value, rules);
    } else if (!forScheme && EqualsIgnoringAsciiCase(name, scheme)) {
      forScheme = Address(value, rules);
    }
  }
  return forScheme ? *forScheme : forAll.value_or(std::string());
}

}  // namespace vantrel
