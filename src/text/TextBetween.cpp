/*
 * Finds `left`, then searches for `right` starting just after it. Before searching, each quote
 * marker in either delimiter is turned into a double quote.
 */
#include "text/TextBetween.h"

#include "text/TextOps.h"

namespace vantrel {

TextValue TextBetween(const TextValue& text, const TextValue& left, const TextValue& right,
                      int startPos, bool ignoreCase) {
  const TextValue leftDelimiter = ReplaceText(left, kQuoteMarker, "\"");
  const TextValue rightDelimiter = ReplaceText(right, kQuoteMarker, "\"");
  int p = FindText(text, leftDelimiter, startPos, ignoreCase);
  if (p == -1)
    return TextValue();
  p += static_cast<int>(leftDelimiter.size());
  int q = FindText(text, rightDelimiter, p, ignoreCase);
  if (q == -1)
    return TextValue();
  // Example: "a[bc]d" with "[" and "]" gives p 3 and q 5, so offset 2 and length 2 give "bc".
  return TextValue(text, static_cast<std::size_t>(p - 1), static_cast<std::size_t>(q - p));
}

}  // namespace vantrel
