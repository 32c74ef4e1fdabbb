/*
 * Performs one synchronous HTTP(S) exchange through WinINet and returns the raw body bytes. The
 * caller's header text is completed in place, while its User-Agent goes to the session handle.
 * Host, port and path come from Url.h. The body is read before the raw header block, and
 * Set-Cookie values are collected only after all handles are reset. Any failure returns an empty
 * byte set with no message.
 */
#include "http/WinInetFetch.h"

#include <array>
#include <string_view>

#include "http/BodyRoom.h"
#include "http/Cookies.h"
#include "http/SetCookies.h"
#include "http/Url.h"
#include "http/Verbs.h"
#include "platform/net/HttpText.h"
#include "platform/wininet/WinInet.h"
#include "text/TextBetween.h"
#include "text/TextOps.h"

namespace vantrel {

namespace {

// Used only when the caller's headers carry no User-Agent line.
constexpr const char* kDefaultAgent = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
constexpr DWORD kReadSize = 1024;
constexpr DWORD kResponseHeaderSize = 5000;

// The line of `headers` that holds `name`, whatever its letter case.
TextValue LineHolding(const TextValue& headers, const TextValue& name) {
  const TextArray lines = SplitText(headers, "\r\n");
  for (const TextValue& line : lines.Items()) {
    if (ContainsText(line, name, true))
      return line;
  }
  return TextValue();
}

TextValue UserAgent(const TextValue& headers) {
  if (!ContainsText(headers, "User-Agent:", true))
    return kDefaultAgent;
  // CR LF is appended so that a User-Agent line ending the block still has an end to stop at.
  TextValue agent = TrimBlanks(TextBetween(headers + "\r\n", "User-Agent:", "\r\n"));
  // The value of the line itself, not of the whole block: the block's first
  // ":" may belong to another line and would put line breaks into the agent.
  if (agent.empty())
    agent = HeaderValue(LineHolding(headers, "User-Agent:"));
  return agent;
}

// Each missing default line is appended with a leading CR LF, so the block never ends in one.
// Referer is the requested URL itself, and a cookie text already holding "Cookie:" is taken as a
// whole line.
void CompleteHeaders(TextValue& headers, const TextValue& url, bool post,
                     const TextValue* cookies) {
  if (headers.empty()) {
    headers = "Accept: */*";
  } else if (!ContainsText(headers, "Accept:")) {
    headers += "\r\nAccept: */*";
  }
  if (!ContainsText(headers, "Referer:"))
    headers += "\r\nReferer: " + url;
  if (!ContainsText(headers, "Accept-Language:"))
    headers += "\r\nAccept-Language: zh-cn";
  if (post && !ContainsText(headers, "Content-Type:")) {
    headers += "\r\nContent-Type: application/x-www-form-urlencoded";
  }
  if (cookies && !cookies->empty()) {
    headers += ContainsText(*cookies, "Cookie:") ? "\r\n" + *cookies : "\r\nCookie: " + *cookies;
  }
}

}  // namespace

TextValue HeaderValue(const TextValue& text) {
  return TextValue(HeaderLineValue(text, " "));
}

ByteSet WinInetFetch(const TextValue& url, const WinInetFetchParams& params) {
  // The cookie text is appended to the header block as it is: a line break
  // in it would send what follows as header lines of their own.
  if (params.cookies && !IsSafeHeaderText(*params.cookies))
    return ByteSet();
  // An unknown method number sends GET; only GET goes without a body below.
  const char* const verb = VerbName(params.method);
  const bool get = std::string_view(verb) == "GET";
  const bool secure = LeftText(ToLowerAscii(url), 8) == "https://";

  TextValue localHeaders, localReturnedCookies, localResponseHeaders;
  ByteSet localPostBytes;
  // Each out-parameter that is not given is backed by a local, so the code below writes through
  // references either way.
  TextValue& headers = params.headers ? *params.headers : localHeaders;
  TextValue& returnedCookies =
      params.returnedCookies ? *params.returnedCookies : localReturnedCookies;
  TextValue& responseHeaders =
      params.responseHeaders ? *params.responseHeaders : localResponseHeaders;
  ByteSet& postBytes = params.postBytes ? *params.postBytes : localPostBytes;

  InternetHandle internet;
  const TextValue agent = UserAgent(headers);
  if (params.proxy.empty()) {
    internet.Reset(InternetOpenA(agent.c_str(), INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
  } else {
    // For an https URL the proxy text is used as given; otherwise WinINet's "http=" list form
    // limits it to http.
    const TextValue proxyList = secure ? params.proxy : "http=" + params.proxy;
    internet.Reset(
        InternetOpenA(agent.c_str(), INTERNET_OPEN_TYPE_PROXY, proxyList.c_str(), "", 0));
  }
  if (!internet)
    return ByteSet();

  const TextValue host = UrlHost(url);
  // A port that 16 bits cannot hold names no connection: narrowed, it would
  // name another one.
  const int port = UrlPort(url);
  if (port < 0 || port > 0xFFFF)
    return ByteSet();
  InternetHandle connection(InternetConnectA(internet.Get(), host.c_str(),
                                             static_cast<INTERNET_PORT>(port), nullptr, nullptr,
                                             INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection)
    return ByteSet();

  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NEED_FILE;
  // With the caller's cookies given, WinINet neither sends nor stores its own, so that text is the
  // only source.
  if (params.cookies)
    flags |= INTERNET_FLAG_NO_COOKIES;
  if (params.noRedirect)
    flags |= INTERNET_FLAG_NO_AUTO_REDIRECT;
  flags |= secure ? INTERNET_FLAG_SECURE : INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS;
  const TextValue path = UrlPath(url);
  InternetHandle request(HttpOpenRequestA(connection.Get(), verb, path.c_str(), "HTTP/1.1", nullptr,
                                          nullptr, flags, 0));
  if (!request)
    return ByteSet();

  CompleteHeaders(headers, url, std::string_view(verb) == "POST", params.cookies);
  if (get) {
    char noBody[] = "";  // the empty text, not null; the platform takes a non-const pointer
    HttpSendRequestA(request.Get(), headers.c_str(), static_cast<DWORD>(headers.size()), noBody, 0);
  } else {
    // Caller-given bytes win over postData; otherwise the converted postData is written back too.
    // Every non-GET method, HEAD included, sends them.
    if (postBytes.empty())
      postBytes = TextToBytes(params.postData);
    HttpSendRequestA(request.Get(), headers.c_str(), static_cast<DWORD>(headers.size()),
                     postBytes.data(), static_cast<DWORD>(postBytes.size()));
  }

  ByteSet body;
  std::array<std::uint8_t, kReadSize> buffer;
  for (;;) {
    DWORD read = 0;
    // `read` stays 0 when the call fails, so a failure ends the loop just like the end of the
    // data.
    InternetReadFile(request.Get(), buffer.data(), kReadSize, &read);
    if (read == 0)
      break;
    // MakeRoom grows capacity four-fold while it is under 256 MiB, so appends seldom copy.
    MakeRoom(body, body.size() + read);
    body.insert(body.end(), buffer.begin(), buffer.begin() + read);
  }

  TextValue headerBuffer(kResponseHeaderSize, ' ');
  DWORD headerLength = kResponseHeaderSize;
  HttpQueryInfoA(request.Get(), HTTP_QUERY_RAW_HEADERS_CRLF, headerBuffer.data(), &headerLength,
                 nullptr);
  responseHeaders =
      BytesToText(reinterpret_cast<const std::uint8_t*>(headerBuffer.data()), headerBuffer.size());

  request.Reset();
  connection.Reset();
  internet.Reset();

  // WinINet's pieces lose blanks at their ends; WinHTTP's all spaces.
  returnedCookies = CollectSetCookies(responseHeaders, TrimBlanks);
  if (params.autoMergeCookies && params.cookies) {
    returnedCookies = MergeCookies(*params.cookies, returnedCookies);
  }
  // The body comes back whatever the status code; an empty set cannot be told apart from a
  // failure.
  return body;
}

}  // namespace vantrel
