#include "http/Url.h"

#include "text/TextOps.h"

namespace vantrel {

namespace {

// Where the host begins in the lower-cased URL: after a leading "https://",
// else after the first "http://", else at the start. The host's own text may
// also occur in the scheme ("http://h/"), so it is never searched for.
int HostStart(const TextValue& lowered) {
  if (LeftText(lowered, 8) == "https://")
    return 9;
  const int http = FindText(lowered, "http://");
  return http == -1 ? 1 : http + 7;
}

// The position of the "]" that closes a bracketed IPv6 literal opening the
// host, or -1: the literal's own colons are no port separators.
int LiteralEnd(const TextValue& host) {
  return LeftText(host, 1) == "[" ? FindText(host, "]") : -1;
}

TextValue CutPort(const TextValue& host) {
  const int literalEnd = LiteralEnd(host);
  if (literalEnd != -1)
    return LeftText(host, literalEnd);
  const int colon = FindText(host, ":");
  return colon == -1 ? host : LeftText(host, colon - 1);
}

// The last "." lying before the 1-based `position`; nothing lies before -1.
int LastDotBefore(const TextValue& text, int position) {
  if (position <= 0)
    return -1;
  return FindLastText(text, ".", position);
}

TextValue After(const TextValue& text, int position) {
  return text.substr(static_cast<std::size_t>(position));
}

TextValue StandardHost(const TextValue& url, bool mainDomainOnly) {
  TextValue u = ToLowerAscii(url);
  if (u.empty() || u.back() != '/')
    u += '/';
  const int start = HostStart(u);
  TextValue host = MiddleText(u, start, FindText(u, "/", start) - start);
  if (mainDomainOnly) {
    const TextArray pieces = SplitText(host, ".");
    const int count = pieces.Size();
    if (count >= 2)
      host = pieces.At(count - 1) + "." + pieces.At(count);
  }
  return host;
}

TextValue LabelCountHost(const TextValue& url, bool mainDomainOnly, int levels) {
  TextValue u = ReplaceText(ReplaceText(ToLowerAscii(url), "http://", ""), "https://", "");
  const int slash = FindText(u, "/");
  if (slash != -1)
    u = LeftText(u, slash - 1);
  int m = static_cast<int>(u.size());
  for (int i = 0; i < levels; ++i) m = LastDotBefore(u, m);
  const int o = LastDotBefore(u, m);
  if (mainDomainOnly)
    return o == -1 ? u : After(u, o);
  if (o != -1) {
    const int before = LastDotBefore(u, o);
    if (before != -1)
      return After(u, before);
  }
  return u;
}

}  // namespace

TextValue UrlHost(const TextValue& url, bool mainDomainOnly, bool keepPort,
                  std::optional<int> levels) {
  TextValue host =
      levels ? LabelCountHost(url, mainDomainOnly, *levels) : StandardHost(url, mainDomainOnly);
  return keepPort ? host : CutPort(host);
}

int UrlPort(const TextValue& url) {
  const TextValue host = UrlHost(url, false, true);
  const int literalEnd = LiteralEnd(host);
  int colon = FindLastText(host, ":");
  if (literalEnd != -1)
    colon = MiddleText(host, literalEnd + 1, 1) == ":" ? literalEnd + 1 : -1;
  if (colon != -1)
    return TextToInt(After(host, colon));
  return LeftText(ToLowerAscii(url), 5) == "https" ? 443 : 80;
}

TextValue UrlPath(const TextValue& url) {
  const int b = FindText(url, "/", HostStart(ToLowerAscii(url)));
  return b == -1 ? TextValue("/") : After(url, b - 1);
}

}  // namespace vantrel
