// The match collection of the regular-expression component: Count and Item
// over matches, each with Value, FirstIndex, Length and SubMatches (Count,
// Item). Item numbers start at 0; a group that took no part gives the empty
// value. Shared by every search engine behind the component, whichever
// process it runs in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/Dispatch.h"
#include "platform/components/ScriptHostProtocol.h"

namespace vantrel {

// Every match of one search: per match, start and end of the whole match in
// `subject`, then of each group in `groupTexts` (kNoGroup for a group that
// took no part). groupTexts is the subject itself where the engine reports
// groups as places in it.
struct MatchSet {
  std::shared_ptr<const std::u16string> subject;
  std::shared_ptr<const std::u16string> groupTexts;
  std::size_t pairs = 1;  // the whole match plus the groups
  std::vector<std::uint32_t> offsets;

  std::size_t Count() const { return offsets.size() / (2 * pairs); }
  const std::uint32_t* Pair(std::size_t match, std::size_t group) const {
    return &offsets[(match * pairs + group) * 2];
  }
  Variant Text(std::size_t match, std::size_t group) const;
};

// The component's Execute result over `set`.
std::shared_ptr<Dispatch> MakeMatchCollection(std::shared_ptr<const MatchSet> set);

}  // namespace vantrel
