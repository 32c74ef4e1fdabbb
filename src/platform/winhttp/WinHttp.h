// The WinHTTP operations this program uses. On Windows they are the
// platform's own (winhttp.dll); elsewhere the stand-in declared below, on the
// shared HTTP transport. Texts are UTF-16 (WCHAR, which the program holds as
// char16_t: convert with WideArg / WideString); a handle is closed with
// WinHttpCloseHandle. winhttp.h and wininet.h exclude each other: a source
// file includes this header or WinInet.h, never both.
//
// Decisions of the stand-in that the platform leaves open, taken here once:
// - Only synchronous sessions, access types NO_PROXY (1) and NAMED_PROXY (3).
//   A proxy name is a list of "[scheme=]host[:port]" entries (";" or blanks
//   between them); "http=" and "https=" entries serve only that scheme, an
//   entry without a scheme serves both; the proxy's port defaults to 80.
// - Every request has a cookie store of its own (kept across its redirects)
//   unless WINHTTP_DISABLE_COOKIES turns it off; nothing is shared between
//   requests. Redirects are followed (at most 10 hops, never https to http)
//   unless WINHTTP_DISABLE_REDIRECTS; credentials never follow to another host.
// - TLS is always verified against the system's CAs plus the transport's
//   extra CA file. WINHTTP_ENABLE_SSL_REVOCATION is accepted; no revocation
//   list is consulted beyond what the TLS library does by itself.
// - Time-outs of 0 or less, and requests whose time-outs were never set, take
//   the transport's defaults (connect 60 s, send and receive 30 s): nothing
//   waits forever.
// - The object name goes out as UTF-8 with space, bytes above 0x7E and
//   " < > \ ^ ` { | } percent-escaped; a fragment is not sent. Header lines and
//   Basic credentials go out as UTF-8; response headers are read in code page
//   936. A URL or header holding CR, LF or another control byte never reaches
//   the wire: adding such a header fails, sending to such a URL fails. TAB is
//   whitespace inside a header value, sent as given (never in a URL).
// - WinHttpSendRequest waits for the final response's headers: a failure to
//   resolve, connect, establish TLS or send fails the send, a time-out of
//   those steps included; a later time-out or a broken answer fails
//   WinHttpReceiveResponse. As on the platform, the TLS handshake is part of
//   the send: once connected, it may take the send time-out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#ifdef _WIN32

#include "platform/WindowsHeaders.h"

#include <winhttp.h>

namespace vantrel {
// The record's size on the platform, which callers put in dwStructSize.
inline constexpr DWORD kUrlComponentsSize = sizeof(URL_COMPONENTS);
}  // namespace vantrel

#else

using WCHAR = char16_t;
using HINTERNET = void*;
using DWORD = std::uint32_t;
using INTERNET_PORT = std::uint16_t;
using INTERNET_SCHEME = int;

inline constexpr INTERNET_SCHEME INTERNET_SCHEME_HTTP = 1;
inline constexpr INTERNET_SCHEME INTERNET_SCHEME_HTTPS = 2;
inline constexpr INTERNET_PORT INTERNET_DEFAULT_PORT = 0;
inline constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;
inline constexpr INTERNET_PORT INTERNET_DEFAULT_HTTPS_PORT = 443;

inline constexpr DWORD WINHTTP_ACCESS_TYPE_NO_PROXY = 1;
inline constexpr DWORD WINHTTP_ACCESS_TYPE_NAMED_PROXY = 3;
inline constexpr DWORD WINHTTP_FLAG_SECURE = 0x00800000;

inline constexpr DWORD WINHTTP_AUTH_TARGET_SERVER = 0;
inline constexpr DWORD WINHTTP_AUTH_TARGET_PROXY = 1;
inline constexpr DWORD WINHTTP_AUTH_SCHEME_BASIC = 1;

inline constexpr DWORD WINHTTP_OPTION_DISABLE_FEATURE = 63;
inline constexpr DWORD WINHTTP_OPTION_ENABLE_FEATURE = 79;
inline constexpr DWORD WINHTTP_DISABLE_COOKIES = 1;
inline constexpr DWORD WINHTTP_DISABLE_REDIRECTS = 2;
inline constexpr DWORD WINHTTP_ENABLE_SSL_REVOCATION = 1;

inline constexpr DWORD WINHTTP_ADDREQ_FLAG_ADD = 0x20000000;
inline constexpr DWORD WINHTTP_ADDREQ_FLAG_REPLACE = 0x80000000;

inline constexpr DWORD WINHTTP_QUERY_RAW_HEADERS_CRLF = 22;
inline constexpr const WCHAR* WINHTTP_HEADER_NAME_BY_INDEX = nullptr;

// The platform's record, with the fields this program reads. A length set to
// a non-zero value with a null pointer asks for that component: the call
// points into the given URL and sets the length in characters.
struct URL_COMPONENTS {
  DWORD dwStructSize;  // must be kUrlComponentsSize
  WCHAR* lpszScheme;
  DWORD dwSchemeLength;
  INTERNET_SCHEME nScheme;
  WCHAR* lpszHostName;
  DWORD dwHostNameLength;
  INTERNET_PORT nPort;  // the URL's port, else the scheme's default
  WCHAR* lpszUserName;
  DWORD dwUserNameLength;
  WCHAR* lpszPassword;
  DWORD dwPasswordLength;
  WCHAR* lpszUrlPath;
  DWORD dwUrlPathLength;
  WCHAR* lpszExtraInfo;  // query and fragment
  DWORD dwExtraInfoLength;
};
namespace vantrel {
// The record's size on the platform, which callers put in dwStructSize.
inline constexpr DWORD kUrlComponentsSize = 60;
}  // namespace vantrel

bool WinHttpCheckPlatform();
// dwUrlLength 0: the URL ends at its NUL. dwFlags must be 0.
bool WinHttpCrackUrl(const WCHAR* pwszUrl, DWORD dwUrlLength, DWORD dwFlags,
                     URL_COMPONENTS* lpUrlComponents);

HINTERNET WinHttpOpen(const WCHAR* pszAgentW, DWORD dwAccessType, const WCHAR* pszProxyW,
                      const WCHAR* pszProxyBypassW, DWORD dwFlags);
// nServerPort INTERNET_DEFAULT_PORT: 80, or 443 for a secure request.
HINTERNET WinHttpConnect(HINTERNET hSession, const WCHAR* pswzServerName, INTERNET_PORT nServerPort,
                         DWORD dwReserved);
// Version, referrer and accept types must be null; flags 0 or
// WINHTTP_FLAG_SECURE; a null verb is GET.
HINTERNET WinHttpOpenRequest(HINTERNET hConnect, const WCHAR* pwszVerb, const WCHAR* pwszObjectName,
                             const WCHAR* pwszVersion, const WCHAR* pwszReferrer,
                             const WCHAR* const* ppwszAcceptTypes, DWORD dwFlags);

// Milliseconds, on a request before it is sent.
bool WinHttpSetTimeouts(HINTERNET hRequest, int nResolveTimeout, int nConnectTimeout,
                        int nSendTimeout, int nReceiveTimeout);
// Basic only; pAuthParams must be null.
bool WinHttpSetCredentials(HINTERNET hRequest, DWORD AuthTargets, DWORD AuthScheme,
                           const WCHAR* pwszUserName, const WCHAR* pwszPassword, void* pAuthParams);
// WINHTTP_OPTION_DISABLE_FEATURE with cookies and/or redirects, or
// WINHTTP_OPTION_ENABLE_FEATURE with SSL revocation; a DWORD, length 4.
bool WinHttpSetOption(HINTERNET hInternet, DWORD dwOption, void* lpBuffer, DWORD dwBufferLength);
// CR LF separated "Name: value" lines; dwHeadersLength (DWORD)-1: up to the
// NUL. ADD adds a line whose name is not there yet, REPLACE replaces the
// line of that name (names compared without case).
bool WinHttpAddRequestHeaders(HINTERNET hRequest, const WCHAR* lpszHeaders, DWORD dwHeadersLength,
                              DWORD dwModifiers);
// The whole body at once: dwTotalLength must equal dwOptionalLength.
bool WinHttpSendRequest(HINTERNET hRequest, const WCHAR* lpszHeaders, DWORD dwHeadersLength,
                        void* lpOptional, DWORD dwOptionalLength, DWORD dwTotalLength,
                        std::uintptr_t dwContext);
bool WinHttpReceiveResponse(HINTERNET hRequest, void* lpReserved);

// Waits until body bytes arrive; 0 at the end. False when the body broke off.
bool WinHttpQueryDataAvailable(HINTERNET hRequest, DWORD* lpdwNumberOfBytesAvailable);
bool WinHttpReadData(HINTERNET hRequest, void* lpBuffer, DWORD dwNumberOfBytesToRead,
                     DWORD* lpdwNumberOfBytesRead);

// WINHTTP_QUERY_RAW_HEADERS_CRLF with WINHTTP_HEADER_NAME_BY_INDEX only. A
// buffer too small (or null) fails and sets *lpdwBufferLength to the bytes
// needed, terminator included; a large enough one receives the block and its
// NUL, and *lpdwBufferLength becomes the bytes without the terminator.
bool WinHttpQueryHeaders(HINTERNET hRequest, DWORD dwInfoLevel, const WCHAR* pwszName,
                         void* lpBuffer, DWORD* lpdwBufferLength, DWORD* lpdwIndex);

// False for NULL or a handle that is not open.
bool WinHttpCloseHandle(HINTERNET hInternet);

#endif  // _WIN32

namespace vantrel {

// The program's UTF-16 strings and the platform's WCHAR texts are the same
// 16-bit code units under two type names.
static_assert(sizeof(WCHAR) == sizeof(char16_t));
inline const WCHAR* WideArg(const std::u16string& text) {
  return reinterpret_cast<const WCHAR*>(text.c_str());
}
inline std::u16string WideString(const WCHAR* text, std::size_t length) {
  return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}

}  // namespace vantrel
