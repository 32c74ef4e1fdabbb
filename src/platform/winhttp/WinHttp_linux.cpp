/*
 * Emulates the WinHTTP calls over HttpTransfer, with sessions, connections and requests held in a
 * handle registry. Each child copies what it needs (proxies, host, port) from its parent when it
 * is created. WinHttpOpenRequest builds an HttpRequest, and later options refine it until
 * WinHttpSendRequest marks it sent and runs the whole exchange at once. Receive, data and header
 * queries then only read what the transfer kept. Every entry point except WinHttpCloseHandle asks
 * MustFail before it checks its arguments. A lambda is passed so that text is formatted only when
 * a hook is installed.
 */
#include "platform/winhttp/WinHttp.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "platform/codepage/CodePage.h"
#include "platform/net/HandleRegistry_linux.h"
#include "platform/net/HttpText.h"
#include "platform/net/HttpTransfer_linux.h"
#include "platform/net/ProxyList_linux.h"
#include "platform/winhttp/WinHttpHook_linux.h"

namespace vantrel {
namespace {

// The order must match kNames in WinHttpCloseHandle, which indexes that array by this value.
enum class Kind { Session, Connection, Request };

// The virtual destructor lets the registry's unique_ptr<Handle> destroy the derived Session,
// Connection or Request.
struct Handle {
  explicit Handle(Kind k) : kind(k) {}
  virtual ~Handle() = default;
  Kind kind;
};

// Both fields empty means every request of the session goes direct.
struct Proxies {
  std::string forHttp;  // "host:port", empty: direct
  std::string forHttps;
};

struct Session : Handle {
  Session() : Handle(Kind::Session) {}
  Proxies proxies;
};

// Holds copies of the session's proxies, so it does not need the session after it is created.
struct Connection : Handle {
  Connection() : Handle(Kind::Connection) {}
  Proxies proxies;
  std::string host;
  INTERNET_PORT port = 0;
};

// sent is set once by WinHttpSendRequest, and from then on every option call is refused. received
// is set only when the transfer succeeded, and all the reading calls check it.
struct Request : Handle {
  Request() : Handle(Kind::Request) {}
  HttpRequest request;  // filled as the options arrive; the URL at open
  bool sent = false;
  bool received = false;
  HttpTransfer transfer;
  std::u16string headerBlock;  // the response's, once received
};

using Handles = HandleRegistry<Handle>;

// Wraps the UTF-16 text as a read-only ICU string without a terminator, then appends its UTF-8
// form to out.
std::string Utf8(std::u16string_view text) {
  std::string out;
  icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size())).toUTF8String(out);
  return out;
}

// A null pointer gives an empty string, so callers treat null and "" alike (for example, an empty
// host is refused).
std::string Utf8(const char16_t* text) {
  return text == nullptr ? std::string() : Utf8(std::u16string_view(text));
}

// For example, 0x00800000 becomes "0x00800000": 10 characters plus a NUL, which fits in the
// 16-byte buffer.
std::string Hex(DWORD value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%08X", value);
  return buffer;
}

// Picks the proxy for each scheme separately under WinHTTP rules. An empty result for a scheme
// means direct.
Proxies ParseProxyList(std::string_view list) {
  return {ProxyForScheme(list, "http", ProxyListRules::WinHttp),
          ProxyForScheme(list, "https", ProxyListRules::WinHttp)};
}

// Adds or replaces the lines of a CR LF block; false (and no change) when a
// line is not "Name: value" or carries a control byte other than TAB.
bool MergeHeaderLines(std::vector<std::string>& lines, std::u16string_view block, DWORD modifiers) {
  // All lines are parsed before anything is merged, so one bad line leaves the request's lines as
  // they were.
  std::vector<std::string> incoming;
  // Using <= lets a trailing line without CR LF be read. For "A: 1\r\n", the first pass takes "A:
  // 1" and sets pos to 6; the second pass finds no CR LF, takes the empty tail and skips it. An
  // empty block adds nothing and returns true.
  for (std::size_t pos = 0; pos <= block.size();) {
    std::size_t end = block.find(u"\r\n", pos);
    if (end == std::u16string_view::npos)
      end = block.size();
    std::string line = Utf8(block.substr(pos, end - pos));
    pos = end + 2;
    if (line.empty())
      continue;
    std::size_t colon = line.find(':');
    // A colon at position 0 means an empty header name.
    if (colon == 0 || colon == std::string::npos || !IsSafeHeaderText(line))
      return false;
    incoming.push_back(std::move(line));
  }
  // Merging into a copy keeps the original unchanged when a flag check fails partway through.
  std::vector<std::string> merged = lines;
  for (std::string& line : incoming) {
    const std::string_view name = HeaderName(line);
    auto existing = std::find_if(merged.begin(), merged.end(),
                                 [&](const std::string& l) { return HeaderNameIs(l, name); });
    // The search runs over merged, so a name repeated within one block finds its earlier line and
    // then needs the REPLACE flag too.
    if (existing != merged.end()) {
      if ((modifiers & WINHTTP_ADDREQ_FLAG_REPLACE) == 0)
        return false;
      *existing = std::move(line);
    } else {
      if ((modifiers & WINHTTP_ADDREQ_FLAG_ADD) == 0)
        return false;
      merged.push_back(std::move(line));
    }
  }
  lines = std::move(merged);
  return true;
}

// Failures that happen before the request is out count against the send.
bool FailsTheSend(HttpError error) {
  switch (error) {
    case HttpError::InvalidRequest:
    case HttpError::CannotResolve:
    case HttpError::CannotConnect:
    case HttpError::SecureFailure:
    case HttpError::SendFailed:
      return true;
    default:
      return false;
  }
}

}  // namespace
}  // namespace vantrel

// The Windows names stay global, as the platform declares them.
using namespace vantrel;

bool WinHttpCheckPlatform() {
  return !MustFail(WinHttpOperation::CheckPlatform);
}

HINTERNET WinHttpOpen(const char16_t* pszAgentW, DWORD dwAccessType, const char16_t* pszProxyW,
                      const char16_t* pszProxyBypassW, DWORD dwFlags) {
  // The proxy text is converted before the hook is asked, so the hook sees it in the arguments.
  std::string proxyName = Utf8(pszProxyW);
  if (MustFail(WinHttpOperation::Open,
               [&] { return std::to_string(dwAccessType) + " " + proxyName; }))
    return nullptr;
  if (dwFlags != 0 || pszProxyBypassW != nullptr)
    return nullptr;
  auto session = std::make_unique<Session>();
  // A named proxy must yield a proxy for http or https; access types other than named proxy and no
  // proxy are refused.
  if (dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY) {
    session->proxies = ParseProxyList(proxyName);
    if (session->proxies.forHttp.empty() && session->proxies.forHttps.empty())
      return nullptr;
  } else if (dwAccessType != WINHTTP_ACCESS_TYPE_NO_PROXY) {
    return nullptr;
  }
  (void)pszAgentW;  // the user agent comes from the request's header lines
  // The registry takes ownership. The session lives until WinHttpCloseHandle removes it.
  return Handles::Add(std::move(session));
}

HINTERNET WinHttpConnect(HINTERNET hSession, const char16_t* pswzServerName,
                         INTERNET_PORT nServerPort, DWORD dwReserved) {
  std::string host = Utf8(pswzServerName);
  if (MustFail(WinHttpOperation::Connect, [&] { return host + " " + std::to_string(nServerPort); }))
    return nullptr;
  auto* session = Handles::Find<Session>(hSession);
  // A null server name becomes empty and is refused here, like an empty one.
  if (session == nullptr || host.empty() || dwReserved != 0)
    return nullptr;
  auto connection = std::make_unique<Connection>();
  connection->proxies = session->proxies;
  connection->host = host;
  connection->port = nServerPort;
  return Handles::Add(std::move(connection));
}

HINTERNET WinHttpOpenRequest(HINTERNET hConnect, const char16_t* pwszVerb,
                             const char16_t* pwszObjectName, const char16_t* pwszVersion,
                             const char16_t* pwszReferrer, const char16_t* const* ppwszAcceptTypes,
                             DWORD dwFlags) {
  // A null verb means GET. An empty verb passes the hook and is then refused below.
  std::string verb = pwszVerb == nullptr ? "GET" : Utf8(pwszVerb);
  std::string objectName = Utf8(pwszObjectName);
  if (MustFail(WinHttpOperation::OpenRequest,
               [&] { return verb + " " + objectName + " " + Hex(dwFlags); }))
    return nullptr;
  auto* connection = Handles::Find<Connection>(hConnect);
  // Only WINHTTP_FLAG_SECURE is accepted among the flags. Version, referrer and accept types must
  // all be null.
  if (connection == nullptr || pwszVersion != nullptr || pwszReferrer != nullptr ||
      ppwszAcceptTypes != nullptr || (dwFlags & ~WINHTTP_FLAG_SECURE) != 0 || verb.empty())
    return nullptr;
  bool secure = (dwFlags & WINHTTP_FLAG_SECURE) != 0;
  INTERNET_PORT port = connection->port;
  // Port INTERNET_DEFAULT_PORT takes the default of the scheme chosen by the secure flag.
  if (port == INTERNET_DEFAULT_PORT)
    port = secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
  std::string host = connection->host;
  // An IPv6 literal such as "::1" becomes "[::1]" so that the colon before the port stays
  // unambiguous. A host already starting with '[' is left as it is.
  if (host.find(':') != std::string::npos && host.front() != '[')
    host = "[" + host + "]";

  auto request = std::make_unique<Request>();
  HttpRequest& r = request->request;
  r.url = (secure ? "https://" : "http://") + host + ":" + std::to_string(port) +
          EscapeObjectName(objectName, 0x7F);  // DEL too, unlike WinINet
  r.method = verb;
  // The proxy depends on the scheme. An empty string sends the request direct.
  r.proxy = secure ? connection->proxies.forHttps : connection->proxies.forHttp;
  // These defaults hold until WinHttpSetOption turns cookies or redirects off before the send.
  r.cookies = CookieMode::PrivateStore;
  r.followRedirects = true;
  r.handshakeInSend = true;
  return Handles::Add(std::move(request));
}

bool WinHttpSetTimeouts(HINTERNET hRequest, int nResolveTimeout, int nConnectTimeout,
                        int nSendTimeout, int nReceiveTimeout) {
  if (MustFail(WinHttpOperation::SetTimeouts, [&] {
        return std::to_string(nResolveTimeout) + " " + std::to_string(nConnectTimeout) + " " +
               std::to_string(nSendTimeout) + " " + std::to_string(nReceiveTimeout);
      }))
    return false;
  auto* request = Handles::Find<Request>(hRequest);
  if (request == nullptr || request->sent)
    return false;
  // Zero and negative values are stored as 0; for example, -1 becomes 0.
  auto positive = [](int ms) { return ms > 0 ? static_cast<long>(ms) : 0L; };
  request->request.resolveTimeoutMs = positive(nResolveTimeout);
  request->request.connectTimeoutMs = positive(nConnectTimeout);
  request->request.sendTimeoutMs = positive(nSendTimeout);
  request->request.receiveTimeoutMs = positive(nReceiveTimeout);
  return true;
}

bool WinHttpSetCredentials(HINTERNET hRequest, DWORD AuthTargets, DWORD AuthScheme,
                           const char16_t* pwszUserName, const char16_t* pwszPassword,
                           void* pAuthParams) {
  // Both texts are converted first so the hook sees them, the password included.
  HttpCredentials credentials{Utf8(pwszUserName), Utf8(pwszPassword)};
  if (MustFail(WinHttpOperation::SetCredentials, [&] {
        return std::to_string(AuthTargets) + " " + std::to_string(AuthScheme) + " " +
               credentials.user + " " + credentials.password;
      }))
    return false;
  auto* request = Handles::Find<Request>(hRequest);
  // Only basic authentication is accepted, with both names given (they may be empty). The target
  // must be exactly the server or exactly the proxy.
  if (request == nullptr || request->sent || AuthScheme != WINHTTP_AUTH_SCHEME_BASIC ||
      pAuthParams != nullptr || pwszUserName == nullptr || pwszPassword == nullptr)
    return false;
  if (AuthTargets == WINHTTP_AUTH_TARGET_SERVER) {
    request->request.serverCredentials = credentials;
  } else if (AuthTargets == WINHTTP_AUTH_TARGET_PROXY) {
    request->request.proxyCredentials = credentials;
  } else {
    return false;
  }
  return true;
}

bool WinHttpSetOption(HINTERNET hInternet, DWORD dwOption, void* lpBuffer, DWORD dwBufferLength) {
  DWORD value = 0;
  // The value is read only when the length is exactly that of a DWORD. Otherwise the hook sees 0
  // and the call is refused below.
  if (lpBuffer != nullptr && dwBufferLength == sizeof value)
    std::memcpy(&value, lpBuffer, sizeof value);
  if (MustFail(WinHttpOperation::SetOption,
               [&] { return std::to_string(dwOption) + " " + std::to_string(value); }))
    return false;
  auto* request = Handles::Find<Request>(hInternet);
  if (request == nullptr || request->sent || lpBuffer == nullptr || dwBufferLength != sizeof value)
    return false;
  if (dwOption == WINHTTP_OPTION_DISABLE_FEATURE) {
    // Either bit or both are accepted together; zero or any other bit is refused.
    if (value == 0 || (value & ~(WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_REDIRECTS)) != 0)
      return false;
    if (value & WINHTTP_DISABLE_COOKIES)
      request->request.cookies = CookieMode::None;
    if (value & WINHTTP_DISABLE_REDIRECTS)
      request->request.followRedirects = false;
    return true;
  }
  // Enabling SSL revocation succeeds without changing the request. Every other option or value
  // fails.
  return dwOption == WINHTTP_OPTION_ENABLE_FEATURE && value == WINHTTP_ENABLE_SSL_REVOCATION;
}

bool WinHttpAddRequestHeaders(HINTERNET hRequest, const char16_t* lpszHeaders,
                              DWORD dwHeadersLength, DWORD dwModifiers) {
  std::u16string_view block;
  // A length of DWORD(-1) means the text runs to its NUL; any other length is taken as exactly
  // that many UTF-16 units.
  if (lpszHeaders != nullptr)
    block = dwHeadersLength == static_cast<DWORD>(-1)
                ? std::u16string_view(lpszHeaders)
                : std::u16string_view(lpszHeaders, dwHeadersLength);
  if (MustFail(WinHttpOperation::AddRequestHeaders,
               [&] { return Utf8(block) + " " + Hex(dwModifiers); }))
    return false;
  auto* request = Handles::Find<Request>(hRequest);
  if (request == nullptr || request->sent || lpszHeaders == nullptr)
    return false;
  return MergeHeaderLines(request->request.headerLines, block, dwModifiers);
}

bool WinHttpSendRequest(HINTERNET hRequest, const char16_t* lpszHeaders, DWORD dwHeadersLength,
                        void* lpOptional, DWORD dwOptionalLength, DWORD dwTotalLength,
                        std::uintptr_t dwContext) {
  if (MustFail(WinHttpOperation::SendRequest, [&] {
        return std::to_string(dwOptionalLength) + " " + std::to_string(dwTotalLength);
      }))
    return false;
  auto* request = Handles::Find<Request>(hRequest);
  // The whole body must come with this call, so the total must equal the optional length. The
  // context is ignored.
  if (request == nullptr || request->sent || dwTotalLength != dwOptionalLength ||
      (dwOptionalLength > 0 && lpOptional == nullptr))
    return false;
  (void)dwContext;
  // The extra headers go through WinHttpAddRequestHeaders with ADD and REPLACE, so they add lines
  // or override existing ones. The hook also sees an AddRequestHeaders call here. A bad line fails
  // the send before sent is set.
  if (lpszHeaders != nullptr && dwHeadersLength != 0 &&
      !WinHttpAddRequestHeaders(hRequest, lpszHeaders, dwHeadersLength,
                                WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE))
    return false;
  // sent is set before the transfer runs, so even after a failed transfer the request cannot be
  // sent again or given options.
  request->sent = true;
  if (dwOptionalLength > 0)
    request->request.body.assign(static_cast<const char*>(lpOptional), dwOptionalLength);
  if (request->transfer.Send(request->request)) {
    request->received = true;
    // The transfer's header block is GBK text, and it is stored as UTF-16 for WinHttpQueryHeaders.
    request->headerBlock = GbkToWide(request->transfer.HeaderBlock());
    return true;
  }
  return !FailsTheSend(request->transfer.Error());
}

bool WinHttpReceiveResponse(HINTERNET hRequest, void* lpReserved) {
  if (MustFail(WinHttpOperation::ReceiveResponse))
    return false;
  auto* request = Handles::Find<Request>(hRequest);
  // The exchange already happened in the send, so this only reports whether a response is held.
  return request != nullptr && lpReserved == nullptr && request->received;
}

bool WinHttpQueryDataAvailable(HINTERNET hRequest, DWORD* lpdwNumberOfBytesAvailable) {
  if (MustFail(WinHttpOperation::QueryDataAvailable))
    return false;
  auto* request = Handles::Find<Request>(hRequest);
  if (request == nullptr || !request->received || lpdwNumberOfBytesAvailable == nullptr)
    return false;
  std::size_t available = request->transfer.Available();
  // Zero bytes count as a failure only once the body has failed. Otherwise zero is reported with
  // success.
  if (available == 0 && request->transfer.BodyStatus() == BodyState::Failed)
    return false;
  *lpdwNumberOfBytesAvailable = static_cast<DWORD>(std::min<std::size_t>(available, 0x7FFFFFFF));
  return true;
}

bool WinHttpReadData(HINTERNET hRequest, void* lpBuffer, DWORD dwNumberOfBytesToRead,
                     DWORD* lpdwNumberOfBytesRead) {
  if (MustFail(WinHttpOperation::ReadData))
    return false;
  auto* request = Handles::Find<Request>(hRequest);
  if (request == nullptr || !request->received || lpBuffer == nullptr ||
      lpdwNumberOfBytesRead == nullptr)
    return false;
  std::size_t read = request->transfer.Read(lpBuffer, dwNumberOfBytesToRead);
  // Zero bytes read with a body that has not failed is the end of the body: the call succeeds and
  // reports 0.
  if (read == 0 && request->transfer.BodyStatus() == BodyState::Failed)
    return false;
  *lpdwNumberOfBytesRead = static_cast<DWORD>(read);
  return true;
}

bool WinHttpQueryHeaders(HINTERNET hRequest, DWORD dwInfoLevel, const char16_t* pwszName,
                         void* lpBuffer, DWORD* lpdwBufferLength, DWORD* lpdwIndex) {
  if (MustFail(WinHttpOperation::QueryHeaders, [&] {
        return std::to_string(dwInfoLevel) + " " +
               std::to_string(lpdwBufferLength ? *lpdwBufferLength : 0);
      }))
    return false;
  auto* request = Handles::Find<Request>(hRequest);
  if (request == nullptr || !request->received || dwInfoLevel != WINHTTP_QUERY_RAW_HEADERS_CRLF ||
      pwszName != WINHTTP_HEADER_NAME_BY_INDEX || lpdwBufferLength == nullptr)
    return false;
  (void)lpdwIndex;  // one raw block: there is no second instance
  const std::u16string& block = request->headerBlock;
  // For example, a block of 40 UTF-16 units needs 82 bytes: 80 for the text and 2 for the NUL.
  const DWORD needed = static_cast<DWORD>((block.size() + 1) * sizeof(char16_t));
  // On a null or short buffer, the size needed is reported and the buffer is not touched.
  if (lpBuffer == nullptr || *lpdwBufferLength < needed) {
    *lpdwBufferLength = needed;
    return false;
  }
  std::memcpy(lpBuffer, block.c_str(), needed);
  *lpdwBufferLength = needed - sizeof(char16_t);
  return true;
}

bool WinHttpCloseHandle(HINTERNET hInternet) {
  // The handle is removed before the hook is asked, and the hook's answer is ignored, so a close
  // always takes effect.
  std::unique_ptr<Handle> handle = Handles::Remove(hInternet);
  static const char* const kNames[] = {"session", "connection", "request"};
  MustFail(WinHttpOperation::CloseHandle,
           [&] { return std::string(handle ? kNames[static_cast<int>(handle->kind)] : "none"); });
  return handle != nullptr;
}
