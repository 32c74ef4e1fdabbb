#include "http/WinHttpFetch.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <optional>
#include <string>

#include "http/BodyRoom.h"
#include "http/Cookies.h"
#include "http/SetCookies.h"
#include "http/Verbs.h"
#include "platform/codepage/CodePage.h"
#include "platform/com/Com.h"
#include "platform/com/ComObject.h"
#include "platform/messages/ProcessEvents.h"
#include "platform/net/HttpText.h"
#include "platform/winhttp/WinHttp.h"
#include "script/RegexObject.h"
#include "text/TextOps.h"

namespace vantrel {

namespace {

// The failures of a fetch, each written into `status` as its numbered
// message. There is no 706.
enum class FetchFailure {
  NoPlatform = 700,
  BadUrl = 701,
  NoSession = 702,
  NoConnection = 703,
  NoRequest = 704,
  TimeoutsRefused = 705,
  CredentialsRefused = 707,
  CookieOptionRefused = 708,
  RedirectOptionRefused = 709,
  HeadersRefused = 710,
  SendFailed = 711,
  NoResponse = 712,
  ReadFailed = 713,
};

const TextValue& FailureMessage(FetchFailure failure) {
  static const std::array<TextValue, 14> kMessages = {
      GbkFromUtf8("700 当前系统不支持WinHttp服务!"),
      GbkFromUtf8("701 解析URL地址失败!"),
      GbkFromUtf8("702 创建WinHttp会话失败!"),
      GbkFromUtf8("703 创建WinHttp连接失败!"),
      GbkFromUtf8("704 创建WinHttp请求失败!"),
      GbkFromUtf8("705 设置超时时间失败!"),
      TextValue(),
      GbkFromUtf8("707 设置代理凭证失败!"),
      GbkFromUtf8("708 禁止自动设置Cookies失败!"),
      GbkFromUtf8("709 重定向设置失败!"),
      GbkFromUtf8("710 设置协议头失败!"),
      GbkFromUtf8("711 发送请求失败!"),
      GbkFromUtf8("712 服务器未响应!"),
      GbkFromUtf8("713 读取数据失败!"),
  };
  return kMessages[static_cast<int>(failure) - 700];
}

// The header block: the caller's lines, then each default line whose search
// text does not occur in the block built so far. Nothing when the cookie text
// would break out of its Cookie line.
std::optional<TextValue> BuildHeaderBlock(const WinHttpFetchParams& p) {
  struct DefaultLine {
    const char* search;
    bool ignoreCase;
    const char* line;
    bool postOnly = false;
  };
  static const DefaultLine kDefaults[] = {
      {"User-Agent: ", true,
       "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)"},
      {"Accept: ", true, "Accept: text/html, application/xhtml+xml, */*"},
      {"Accept-Encoding: ", true, "Accept-Encoding: gbk, GB2312"},
      {"Accept-Language: ", true, "Accept-Language: zh-cn"},
      {"Content-Type:", false, "Content-Type: application/x-www-form-urlencoded", true},
      {"Cache-Control: ", true, "Cache-Control: no-cache"},
  };
  TextValue block = p.headers.empty() ? TextValue() : p.headers + "\r\n";
  for (const DefaultLine& d : kDefaults) {
    if (d.postOnly && p.method != 1)
      continue;
    if (ContainsText(block, d.search, d.ignoreCase))
      continue;
    block += d.line;
    block += "\r\n";
  }
  if (p.cookies != nullptr && !p.cookies->empty() && !ContainsText(block, "Cookie: ", true)) {
    if (!IsSafeHeaderText(*p.cookies))
      return std::nullopt;
    block += "Cookie: " + *p.cookies + "\r\n";
  }
  return block;
}

// The handles of one call. All three are closed, request first, on every
// path, those never opened too (a close the platform refuses): callers see
// the same three closes whatever step failed.
struct Handles {
  HINTERNET session = nullptr;
  HINTERNET connection = nullptr;
  HINTERNET request = nullptr;

  ~Handles() {
    ProcessEvents();
    WinHttpCloseHandle(request);
    WinHttpCloseHandle(connection);
    WinHttpCloseHandle(session);
  }
};

bool SetDword(HINTERNET request, DWORD option, DWORD value) {
  return WinHttpSetOption(request, option, &value, sizeof value);
}

// The first line's text after "HTTP/1.1 ", up to its CR LF.
TextValue StatusText(const TextValue& headerBlock) {
  int end = FindText(headerBlock, "\r\n", 10);
  return end < 10 ? TextValue() : MiddleText(headerBlock, 10, end - 10);
}

// The response's cookies ("a=1; b=2"), and the last Location line's target
// into `location`. WinHTTP's pieces lose spaces at their ends, the
// ideographic space too; WinINet's only blanks.
TextValue CollectCookies(TextValue& headerBlock, TextValue& location) {
  return CollectSetCookies(headerBlock, TrimSpaces, [&location](const TextValue& line) {
    if (line.size() >= 10 && FindText(LeftText(line, 10), "Location: ", 1, true) == 1)
      location = line.substr(10);
    ProcessEvents();
  });
}

// Where a URL points, as WinHttpCrackUrl splits it.
struct Target {
  std::u16string host;
  INTERNET_PORT port = 0;
  bool secure = false;
  std::u16string objectName;  // path and query; "/" for a URL without a path
};

std::optional<Target> CrackTarget(const TextValue& url) {
  const std::u16string wideUrl = GbkToWide(url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = kUrlComponentsSize;
  parts.dwSchemeLength = parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(WideArg(wideUrl), static_cast<DWORD>(wideUrl.size()), 0, &parts))
    return std::nullopt;
  Target target{WideString(parts.lpszHostName, parts.dwHostNameLength), parts.nPort,
                parts.nScheme == INTERNET_SCHEME_HTTPS, u"/"};
  if (parts.dwUrlPathLength >= 1) {
    target.objectName = WideString(parts.lpszUrlPath, parts.dwUrlPathLength) +
                        WideString(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  }
  return target;
}

// Session (direct, or through the proxy for the URL's scheme), connection
// and request.
std::optional<FetchFailure> OpenHandles(Handles& h, const Target& target,
                                        const WinHttpFetchParams& p) {
  const DWORD accessType =
      p.proxy.empty() ? WINHTTP_ACCESS_TYPE_NO_PROXY : WINHTTP_ACCESS_TYPE_NAMED_PROXY;
  const std::u16string proxyName =
      p.proxy.empty() ? std::u16string() : GbkToWide(target.secure ? p.proxy : "http=" + p.proxy);
  h.session = WinHttpOpen(nullptr, accessType, WideArg(proxyName), nullptr, 0);
  if (h.session == nullptr)
    return FetchFailure::NoSession;
  h.connection = WinHttpConnect(h.session, WideArg(target.host), target.port, 0);
  if (h.connection == nullptr)
    return FetchFailure::NoConnection;
  const std::u16string verb = GbkToWide(VerbName(p.method));
  h.request = WinHttpOpenRequest(h.connection, WideArg(verb), WideArg(target.objectName), nullptr,
                                 nullptr, nullptr, target.secure ? WINHTTP_FLAG_SECURE : 0);
  if (h.request == nullptr)
    return FetchFailure::NoRequest;
  return std::nullopt;
}

// Time-outs, credentials, the cookie and redirect options and the header
// block, in that order.
std::optional<FetchFailure> ConfigureRequest(HINTERNET request, const WinHttpFetchParams& p) {
  // Saturated: the platform takes no more than INT_MAX milliseconds.
  const int timeoutMs =
      p.timeoutSeconds > 0
          ? static_cast<int>(std::min<long long>(p.timeoutSeconds * 1000LL, INT_MAX))
          : 30000;
  if (!WinHttpSetTimeouts(request, timeoutMs, timeoutMs, timeoutMs, timeoutMs))
    return FetchFailure::TimeoutsRefused;
  if (!p.userName.empty() && !p.password.empty() &&
      !WinHttpSetCredentials(request, WINHTTP_AUTH_TARGET_SERVER, WINHTTP_AUTH_SCHEME_BASIC,
                             WideArg(GbkToWide(p.userName)), WideArg(GbkToWide(p.password)),
                             nullptr))
    return FetchFailure::CredentialsRefused;
  if (!p.proxyUserName.empty() && !p.proxyPassword.empty() &&
      !WinHttpSetCredentials(request, WINHTTP_AUTH_TARGET_PROXY, WINHTTP_AUTH_SCHEME_BASIC,
                             WideArg(GbkToWide(p.proxyUserName)),
                             WideArg(GbkToWide(p.proxyPassword)), nullptr))
    return FetchFailure::CredentialsRefused;
  // Without the caller's cookies WinHTTP's own are switched off. With them,
  // its own stay on, and the one option call of this step is the value 1 of
  // ENABLE_FEATURE, which turns on revocation checks: refused, it is still
  // this step that failed.
  const bool cookieOption =
      p.cookies == nullptr
          ? SetDword(request, WINHTTP_OPTION_DISABLE_FEATURE, WINHTTP_DISABLE_COOKIES)
          : SetDword(request, WINHTTP_OPTION_ENABLE_FEATURE, WINHTTP_ENABLE_SSL_REVOCATION);
  if (!cookieOption)
    return FetchFailure::CookieOptionRefused;
  if (p.noRedirect && !SetDword(request, WINHTTP_OPTION_DISABLE_FEATURE, WINHTTP_DISABLE_REDIRECTS))
    return FetchFailure::RedirectOptionRefused;

  const std::optional<TextValue> block = BuildHeaderBlock(p);
  const std::u16string headerBlock = block ? GbkToWide(*block) : std::u16string();
  if (!block || !WinHttpAddRequestHeaders(request, WideArg(headerBlock),
                                          static_cast<DWORD>(headerBlock.size()),
                                          WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE))
    return FetchFailure::HeadersRefused;
  return std::nullopt;
}

// The body as it arrived, and where its first zero byte lies (npos: none).
struct Body {
  TextValue bytes;
  std::size_t textLength = TextValue::npos;
};

// Reads until the platform has no more; a failed read keeps what came before
// it and notes the failure in `status`.
Body ReadBody(HINTERNET request, TextValue& status) {
  // The body grows chunk by chunk; each chunk is read straight into its
  // zero-filled tail. It is kept as text so that it can become the result
  // without another copy. Where its first zero byte lies is noted while the
  // chunk is still in the cache.
  Body body;
  for (;;) {
    DWORD available = 0;
    if (!WinHttpQueryDataAvailable(request, &available) || available < 1)
      break;
    const std::size_t old = body.bytes.size();
    MakeRoom(body.bytes, old + available);
    body.bytes.resize(old + available);
    DWORD read = 0;
    if (!WinHttpReadData(request, body.bytes.data() + old, available, &read)) {
      body.bytes.resize(old);
      status = FailureMessage(FetchFailure::ReadFailed);
      break;
    }
    body.bytes.resize(old + read);
    if (body.textLength == TextValue::npos) {
      const void* zero = std::memchr(body.bytes.data() + old, '\0', read);
      if (zero != nullptr)
        body.textLength =
            static_cast<std::size_t>(static_cast<const char*>(zero) - body.bytes.data());
    }
  }
  return body;
}

// The raw header block, as UTF-16 bytes; nothing when it cannot be read.
std::optional<ByteSet> ReadHeaderBlock(HINTERNET request) {
  DWORD size = 0, index = 0;
  WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX,
                      nullptr, &size, &index);
  ByteSet wideHeaders(size);
  index = 0;
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX,
                           wideHeaders.data(), &size, &index))
    return std::nullopt;
  return wideHeaders;
}

// The body decoded from `charset` into GBK through the stream component, into
// `text`; false when the component cannot be created or does not know the
// charset (the stream would read on in its own default, UTF-16LE).
bool DecodeBody(ByteSet body, const TextValue& charset, TextValue& text) {
  ComObject stream;
  if (!stream.Create("Adodb.Stream"))
    return false;
  Variant bytes(std::move(body));
  stream.Put("Type", 1);
  stream.Put("Mode", 3);
  stream.CallNone("Open");
  stream.CallNone("Write", {bytes});
  stream.Put("Position", 0);
  stream.Put("Type", 2);
  const bool known = stream.Put("Charset", Variant::FromText(charset));
  if (known)
    text = stream.CallText("ReadText");
  stream.CallNone("Close");
  return known;
}

// The result: the body decoded to GBK when its first 1024 bytes declare a
// charset other than GBK's that the decoder knows, else its bytes up to the
// first zero byte.
TextValue BodyText(TextValue body, std::size_t textLength, RegexObject& regex) {
  const ComEntry com;
  static const TextValue kMetaCharset = "<meta.+?charset=[^\\w]?([-\\w]+)";
  TextValue text;
  bool decoded = false;
  if (regex.Create(kMetaCharset, body.substr(0, std::min<std::size_t>(textLength, 1024)))) {
    const TextValue charset = regex.GetSubMatch(1, 1);
    if (!charset.empty() && charset != "gbk" && charset != "gb2312")
      decoded = DecodeBody(ByteSet(body.begin(), body.end()), charset, text);
    ProcessEvents();
  }
  if (!decoded) {
    text = std::move(body);
    text.resize(textLength);
  }
  return text;
}

}  // namespace

TextValue WinHttpFetch(const TextValue& url, const WinHttpFetchParams& p) {
  RegexObject regex;  // the call's own, from start to end
  TextValue scratchStatus, scratchHeaders, scratchReturned, scratchLocation;
  TextValue& status = p.status ? *p.status : scratchStatus;
  auto fail = [&status](FetchFailure failure) {
    status = FailureMessage(failure);
    return TextValue();
  };

  Handles h;  // declared after the regex object: closed before it goes
  if (!WinHttpCheckPlatform())
    return fail(FetchFailure::NoPlatform);
  const std::optional<Target> target = CrackTarget(url);
  if (!target)
    return fail(FetchFailure::BadUrl);
  if (const std::optional<FetchFailure> failure = OpenHandles(h, *target, p))
    return fail(*failure);
  if (const std::optional<FetchFailure> failure = ConfigureRequest(h.request, p))
    return fail(*failure);
  void* postData = p.postData.empty() ? nullptr : const_cast<char*>(p.postData.data());
  const auto postLength = static_cast<DWORD>(p.postData.size());
  if (!WinHttpSendRequest(h.request, nullptr, 0, postData, postLength, postLength, 0))
    return fail(FetchFailure::SendFailed);
  if (!WinHttpReceiveResponse(h.request, nullptr))
    return fail(FetchFailure::NoResponse);

  Body body = ReadBody(h.request, status);
  const std::optional<ByteSet> wideHeaders = ReadHeaderBlock(h.request);
  if (!wideHeaders)
    return TextValue();

  TextValue& responseHeaders = p.responseHeaders ? *p.responseHeaders : scratchHeaders;
  TextValue& returnedCookies = p.returnedCookies ? *p.returnedCookies : scratchReturned;
  TextValue& location = p.location ? *p.location : scratchLocation;
  responseHeaders = Utf16ToGbk(*wideHeaders);
  status = StatusText(responseHeaders);
  returnedCookies = CollectCookies(responseHeaders, location);
  if (p.autoMergeCookies && p.cookies != nullptr)
    returnedCookies = MergeCookies(*p.cookies, returnedCookies);
  if (p.responseBytes != nullptr)
    p.responseBytes->assign(body.bytes.begin(), body.bytes.end());
  const std::size_t textLength = std::min(body.textLength, body.bytes.size());
  return BodyText(std::move(body.bytes), textLength, regex);
}

}  // namespace vantrel
