/*
 * Implements the ANSI WinInet calls on Linux over the shared HTTP transfer. InternetOpenA makes a
 * session from the agent, the proxy settings and the process-wide default timeouts.
 * InternetConnectA copies that session into a connection with host and port, and HttpOpenRequestA
 * copies the connection into a request with verb, path and flags. HttpSendRequestA builds an
 * HttpRequest from the request and keeps the resulting HttpTransfer, which InternetReadFile and
 * HttpQueryInfoA then read. Each handle lives in the registry until InternetCloseHandle, and a
 * child holds copies, so closing a parent leaves its children usable.
 */
#include "platform/wininet/WinInet.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/HandleRegistry_linux.h"
#include "platform/net/HttpText.h"
#include "platform/net/HttpTransfer_linux.h"
#include "platform/wininet/InternetProxyList_linux.h"

namespace vantrel {
namespace {

// Set by SetInternetDefaultTimeouts and copied into each session at InternetOpenA, so a change
// reaches only sessions opened afterwards.
std::atomic<long> defaultConnectTimeoutMs{0};
std::atomic<long> defaultReceiveTimeoutMs{0};

// What every kind of handle is; a child copies what it needs from its parent.
struct InternetHandle {
  // The virtual destructor lets a handle destroyed through the base run its own destructor,
  // including a request's transfer.
  virtual ~InternetHandle() = default;
};

struct SessionHandle : InternetHandle {
  std::string agent;
  std::string proxyList;  // empty: direct
  // Read only when proxyList is non-empty, since BuildRequest consults the proxy settings only
  // then.
  std::string bypassList;
  long connectTimeoutMs = 0;
  long receiveTimeoutMs = 0;
};

struct ConnectionHandle : InternetHandle {
  // A copy taken at InternetConnectA, so the connection keeps working after the session handle is
  // closed.
  SessionHandle session;
  std::string host;
  INTERNET_PORT port = 0;
};

struct RequestHandle : InternetHandle {
  ConnectionHandle connection;
  std::string verb;
  std::string objectName;
  // Only SECURE, NO_AUTO_REDIRECT, NO_COOKIES and IGNORE_REDIRECT_TO_HTTPS are read; other bits
  // are stored unused.
  DWORD flags = 0;
  std::unique_ptr<HttpTransfer> transfer;  // set by a successful send
};

using Handles = HandleRegistry<InternetHandle>;

// A null pointer becomes the empty string, so callers treat null and "" alike.
std::string Text(LPCSTR text) {
  return text ? std::string(text) : std::string();
}

// Accepts a bracketed address of hex digits, ':' and '.', such as "[::1]", or a name of letters,
// digits, '-', '.' and '_'. Anything like '/', '@' or a bare ':' is refused before the host is
// pasted into the URL.
bool HostNameUsable(std::string_view host) {
  if (host.empty())
    return false;
  if (host.front() == '[') {
    // The size check refuses "[]", which has nothing between the brackets.
    if (host.back() != ']' || host.size() < 3)
      return false;
    return std::all_of(host.begin() + 1, host.end() - 1, [](char c) {
      return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
    });
  }
  return std::all_of(host.begin(), host.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
  });
}

// Splits on CRLF and drops empty pieces; a length of (DWORD)-1 means NUL-terminated. For example,
// "A: 1\r\n\r\nB: 2" gives "A: 1" and "B: 2", while a bare LF stays inside its line.
std::vector<std::string> HeaderLines(LPCSTR headers, DWORD headersLength) {
  std::vector<std::string> lines;
  if (!headers)
    return lines;
  const std::string_view block = headersLength == static_cast<DWORD>(-1)
                                     ? std::string_view(headers)
                                     : std::string_view(headers, headersLength);
  std::size_t pos = 0;
  // When the block ends in CRLF, pos reaches size, find gives npos, nothing is added and the loop
  // breaks.
  while (pos <= block.size()) {
    const std::size_t end = block.find("\r\n", pos);
    const std::size_t stop = end == std::string_view::npos ? block.size() : end;
    if (stop > pos)
      lines.emplace_back(block.substr(pos, stop - pos));
    if (end == std::string_view::npos)
      break;
    pos = end + 2;
  }
  return lines;
}

HttpRequest BuildRequest(const RequestHandle& request) {
  const SessionHandle& session = request.connection.session;
  const bool secure = (request.flags & INTERNET_FLAG_SECURE) != 0;
  const std::string scheme = secure ? "https" : "http";
  const INTERNET_PORT defaultPort =
      secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT;
  const INTERNET_PORT port = request.connection.port == INTERNET_INVALID_PORT_NUMBER
                                 ? defaultPort
                                 : request.connection.port;

  HttpRequest http;
  http.url = scheme + "://" + request.connection.host;
  if (port != defaultPort)
    http.url += ":" + std::to_string(port);
  // DEL stays, and the transport refuses it like any control byte.
  http.url += EscapeObjectName(request.objectName, 0x80);
  http.method = request.verb;
  http.userAgent = session.agent;
  if (!session.proxyList.empty()) {
    http.proxy =
        ProxyForRequest(session.proxyList, session.bypassList, scheme, request.connection.host);
  }
  http.connectTimeoutMs = session.connectTimeoutMs;
  http.receiveTimeoutMs = session.receiveTimeoutMs;
  // Set from flags, as are cookies; allowHttpsToHttp is false for every request.
  http.followRedirects = (request.flags & INTERNET_FLAG_NO_AUTO_REDIRECT) == 0;
  http.allowHttpsToHttp = false;
  http.cookies =
      (request.flags & INTERNET_FLAG_NO_COOKIES) ? CookieMode::None : CookieMode::ProcessStore;
  return http;
}

bool EndsOnHttps(const HttpTransfer& transfer) {
  return transfer.Url().rfind("https://", 0) == 0;
}

}  // namespace
}  // namespace vantrel

// The Windows names stay global, as the platform declares them.
using namespace vantrel;

// Only the DIRECT and PROXY access types give a session, and PROXY needs a non-empty proxy list;
// any other type returns null.
HINTERNET InternetOpenA(LPCSTR agent, DWORD accessType, LPCSTR proxy, LPCSTR proxyBypass,
                        DWORD /*flags*/) {
  auto session = std::make_unique<SessionHandle>();
  if (accessType == INTERNET_OPEN_TYPE_PROXY) {
    session->proxyList = Text(proxy);
    if (session->proxyList.empty())
      return nullptr;
    session->bypassList = Text(proxyBypass);
  } else if (accessType != INTERNET_OPEN_TYPE_DIRECT) {
    return nullptr;
  }
  session->agent = Text(agent);
  session->connectTimeoutMs = defaultConnectTimeoutMs.load();
  session->receiveTimeoutMs = defaultReceiveTimeoutMs.load();
  return Handles::Add(std::move(session));
}

HINTERNET InternetConnectA(HINTERNET internet, LPCSTR serverName, INTERNET_PORT serverPort,
                           LPCSTR userName, LPCSTR password, DWORD service, DWORD /*flags*/,
                           DWORD_PTR /*context*/) {
  const SessionHandle* session = Handles::Find<SessionHandle>(internet);
  // Credentials are refused rather than ignored: a user name or password makes the call return
  // null.
  if (!session || service != INTERNET_SERVICE_HTTP || Text(serverName).empty())
    return nullptr;
  if (!Text(userName).empty() || !Text(password).empty())
    return nullptr;
  auto connection = std::make_unique<ConnectionHandle>();
  connection->session = *session;
  connection->host = serverName;
  connection->port = serverPort;
  return Handles::Add(std::move(connection));
}

HINTERNET HttpOpenRequestA(HINTERNET connect, LPCSTR verb, LPCSTR objectName, LPCSTR version,
                           LPCSTR referrer, LPCSTR* acceptTypes, DWORD flags,
                           DWORD_PTR /*context*/) {
  const ConnectionHandle* connection = Handles::Find<ConnectionHandle>(connect);
  // A referrer or accept types make the call fail. The version must be null or exactly "HTTP/1.1".
  if (!connection || referrer || acceptTypes)
    return nullptr;
  if (version && std::string_view(version) != "HTTP/1.1")
    return nullptr;
  auto request = std::make_unique<RequestHandle>();
  request->connection = *connection;
  // A null or empty verb becomes "GET".
  request->verb = Text(verb).empty() ? "GET" : Text(verb);
  request->objectName = Text(objectName);
  request->flags = flags;
  return Handles::Add(std::move(request));
}

BOOL HttpSendRequestA(HINTERNET requestHandle, LPCSTR headers, DWORD headersLength,
                      const void* optional, DWORD optionalLength) {
  RequestHandle* request = Handles::Find<RequestHandle>(requestHandle);
  if (!request)
    return 0;
  // Dropping the old transfer first means a failed send leaves no earlier response, so later reads
  // and queries fail.
  request->transfer.reset();
  // The host is checked here, at send, not at connect.
  if (!HostNameUsable(request->connection.host))
    return 0;

  HttpRequest http = BuildRequest(*request);
  http.headerLines = HeaderLines(headers, headersLength);
  if (optional && optionalLength > 0) {
    http.body.assign(static_cast<const char*>(optional), optionalLength);
  }
  auto transfer = std::make_unique<HttpTransfer>();
  if (!transfer->Send(http))
    return 0;
  // A plain request whose transfer ends on an https URL fails unless IGNORE_REDIRECT_TO_HTTPS is
  // set. That transfer is discarded.
  const bool plain = (request->flags & INTERNET_FLAG_SECURE) == 0;
  const bool mayEndOnHttps = (request->flags & INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS) != 0;
  if (plain && !mayEndOnHttps && EndsOnHttps(*transfer))
    return 0;
  request->transfer = std::move(transfer);
  return 1;
}

BOOL InternetReadFile(HINTERNET requestHandle, void* buffer, DWORD numberOfBytesToRead,
                      DWORD* numberOfBytesRead) {
  // Zeroed first, so every failure reports 0 bytes when the pointer is given.
  if (numberOfBytesRead)
    *numberOfBytesRead = 0;
  RequestHandle* request = Handles::Find<RequestHandle>(requestHandle);
  if (!request || !numberOfBytesRead || (!buffer && numberOfBytesToRead > 0))
    return 0;
  if (!request->transfer)
    return 0;
  const std::size_t count = request->transfer->Read(buffer, numberOfBytesToRead);
  *numberOfBytesRead = static_cast<DWORD>(count);
  // Zero bytes with a body that has not failed is success, meaning end of data. Zero bytes with a
  // failed body returns FALSE.
  return count == 0 && request->transfer->BodyStatus() == BodyState::Failed ? 0 : 1;
}

BOOL HttpQueryInfoA(HINTERNET requestHandle, DWORD infoLevel, void* buffer, DWORD* bufferLength,
                    DWORD* /*index*/) {
  const RequestHandle* request = Handles::Find<RequestHandle>(requestHandle);
  if (!request || !bufferLength || infoLevel != HTTP_QUERY_RAW_HEADERS_CRLF)
    return 0;
  if (!request->transfer)
    return 0;
  const std::string& block = request->transfer->HeaderBlock();
  if (block.empty())
    return 0;
  // The size needed counts the terminating NUL. With a 100-byte block and a length of 50, the call
  // sets 101 and fails; with 101 it copies and sets 100.
  const std::size_t needed = block.size() + 1;
  if (!buffer || *bufferLength < needed) {
    *bufferLength = static_cast<DWORD>(needed);
    return 0;
  }
  std::memcpy(buffer, block.data(), block.size());
  static_cast<char*>(buffer)[block.size()] = '\0';
  *bufferLength = static_cast<DWORD>(block.size());
  return 1;
}

// A handle not in the registry, such as one already closed, gives FALSE.
BOOL InternetCloseHandle(HINTERNET handle) {
  // Destroyed here, outside the registry's lock: ends any transfer.
  return Handles::Remove(handle) ? 1 : 0;
}

namespace vantrel {

// Only sessions opened after this call take the new values.
void SetInternetDefaultTimeouts(long connectTimeoutMs, long receiveTimeoutMs) {
  defaultConnectTimeoutMs = connectTimeoutMs;
  defaultReceiveTimeoutMs = receiveTimeoutMs;
}

void ClearInternetCookies() {
  // Empties the store shared by every request sent without NO_COOKIES.
  ClearProcessCookies();
}

}  // namespace vantrel
