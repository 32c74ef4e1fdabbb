// Reading a proxy list as given to a session: which "host:port" carries a
// request of one scheme.
//
// Entries are split by blanks or ";", each "host[:port]" or
// "scheme=host[:port]" (scheme letters in any case); a port left out is 80.
// The two HTTP APIs read a list by different rules, chosen by the caller.
#pragma once

#include <string>
#include <string_view>

namespace vantrel {

enum class ProxyListRules {
  // The first entry for the scheme or for every scheme wins; an entry that
  // names no host is passed over; any "scheme://" before the host goes.
  WinHttp,
  // An entry for the scheme wins over one for every scheme; the chosen entry
  // may name no host (then: direct); "http://" before the host and "/" after
  // it go.
  WinInet,
};

// "host:port" for a request to `scheme` ("http" or "https"); empty: direct.
std::string ProxyForScheme(std::string_view proxyList, std::string_view scheme,
                           ProxyListRules rules);

}  // namespace vantrel
