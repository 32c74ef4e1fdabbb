// The cookies an answer sets, as both fetch functions collect them from the
// raw header block.
#pragma once

#include <functional>
#include <string_view>

#include "text/TextTypes.h"

namespace vantrel {

// First rewrites "Set-Cookie" in any letter case in `headerBlock` to that
// spelling; then, for every line holding "Set-Cookie", takes the text
// between "Set-Cookie:" and the first ";" (the whole line without
// "Set-Cookie:" when it has no ";"), trimmed by `trim`, and joins the pieces
// by "; ". A line that merely names Set-Cookie is collected too. `eachLine`,
// when given, sees every line after it has been looked at.
TextValue CollectSetCookies(TextValue& headerBlock, TextValue (*trim)(std::string_view),
                            const std::function<void(const TextValue&)>& eachLine = nullptr);

}  // namespace vantrel
