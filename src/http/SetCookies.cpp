/*
 * Scans a raw header block line by line, collecting each Set-Cookie piece into one "; "-joined
 * text and handing every line to an optional observer.
 */
#include "http/SetCookies.h"

#include "text/TextBetween.h"
#include "text/TextOps.h"

namespace vantrel {

TextValue CollectSetCookies(TextValue& headerBlock, TextValue (*trim)(std::string_view),
                            const std::function<void(const TextValue&)>& eachLine) {
  static const TextValue kSetCookie = "Set-Cookie";
  // Normalizing first lets the searches below look for a single spelling; the caller's block is
  // changed too.
  headerBlock = ReplaceText(headerBlock, kSetCookie, kSetCookie, true);
  TextValue cookies;
  const TextArray lines = SplitText(headerBlock, "\r\n");
  for (const TextValue& line : lines.Items()) {
    if (ContainsText(line, kSetCookie)) {
      const TextValue piece = ContainsText(line, ";") ? TextBetween(line, "Set-Cookie:", ";")
                                                      : ReplaceText(line, "Set-Cookie:", "", true);
      cookies += trim(piece) + "; ";
    }
    if (eachLine)
      eachLine(line);
  }
  // Drops the "; " left after the last piece.
  return LeftText(cookies, static_cast<int>(cookies.size()) - 2);
}

}  // namespace vantrel
