// Recognises the two forms of a JSON text that the engine can take without
// compiling it as script: compiling costs time that grows with the square of
// the number of distinct literals in the text, so a large answer would run
// past any budget. Each check is exact: a text it accepts gives the same
// document as evaluating it as script would. Texts are GBK bytes.
#pragma once

#include <cstddef>
#include <string_view>

#include "text/TextTypes.h"

namespace vantrel {

// One JSON object or array and nothing else but JSON white space, with no
// member named "__proto__" (which a script literal takes as the prototype).
// JSON.parse of such a text equals its evaluation as script. Refused too: a
// string with a lone lead byte, and lists nested deeper than
// kJsonParseMaxDepth, which JSON.parse refuses and a script may still take.
bool IsPlainJsonContainer(std::string_view text);
inline constexpr std::size_t kJsonParseMaxDepth = 1024;

// The name `cb` when the text is "cb(" + one JSON value + ")" with JSON white
// space around the parts, `cb` a plain name and no reserved word; otherwise
// empty. Such a call fails, before its argument is evaluated, whenever the
// name is not a function.
std::string_view JsonCallee(std::string_view text);

// The text as a script string literal in single quotes, for a text that the
// first check accepted (it holds no lone lead byte).
TextValue ScriptStringLiteral(std::string_view text);

}  // namespace vantrel
