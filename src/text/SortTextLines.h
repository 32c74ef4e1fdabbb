// Binary-insertion sort of text lines by the locale collation (lstrcmpA),
// and in-place reversal. Equal lines keep the placements of the insertion
// rules: after an equal last line, before an equal first line, before an
// identical line met while bisecting.
//
// The collation belongs to the platform, which sits above the text layer: the
// caller hands in its key function (CollationKey of platform/codepage).
#pragma once

#include <string>

#include "text/TextTypes.h"

namespace vantrel {

// A byte key whose plain byte order is the collation order of the texts.
using CollationKeyOf = std::string (*)(const TextValue& text);

void SortTextLines(TextArray& lines, CollationKeyOf collationKey, bool descending = false,
                   bool caseSensitive = true);
void ReverseTextArray(TextArray& lines);

}  // namespace vantrel
