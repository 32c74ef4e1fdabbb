// Tiny script answers that the engine's own built-ins recurse on natively,
// deep enough to overflow its native stack: the engine must die of them in
// its own process, never in the program's.
#pragma once

#include <string>
#include <vector>

namespace vantrel {

struct StackAnswer {
  const char* name;
  std::string text;  // a script expression or statement
};

inline std::string RepeatText(const std::string& part, int count) {
  std::string text;
  text.reserve(part.size() * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) text += part;
  return text;
}

inline const std::vector<StackAnswer>& StackAnswers() {
  static const std::vector<StackAnswer> answers = [] {
    auto nestedListAnd = [](const char* reader) {
      return std::string("(function(){var a=[];for(var i=0;i<100000;i++)a=[a];return ") + reader +
             "})()";
    };
    const std::string longList = "[" + RepeatText("0,", 600'000) + "0]";
    return std::vector<StackAnswer>{
        {"String of a deep list", nestedListAnd("String(a)")},
        {"join of a deep list", nestedListAnd("a.join()")},
        {"flat of a deep list", nestedListAnd("a.flat(Infinity).length")},
        {"toLocaleString of a deep list", nestedListAnd("a.toLocaleString()")},
        {"nested proxies",
         "(function(){var p={};for(var i=0;i<300000;i++)p=new Proxy(p,{});return p.x})()"},
        {"ten million arguments", "Math.max(...new Array(1e7).fill(1))"},
        {"a long list in a template literal", "`${" + longList + "}`"},
        {"a long list after a slash that divides", "if(1)/'/;" + longList},
        // Parse takes it; serialising it is what recurses.
        {"a deep value read back",
         "(function(){var o={};for(var i=0;i<1000000;i++)o={a:o};return o})()"},
    };
  }();
  return answers;
}

}  // namespace vantrel
