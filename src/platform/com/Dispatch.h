// The interface an automation component offers: members reached by name at
// call time. Names compare without letter case, as automation names do.
#pragma once

#include <cstring>
#include <span>
#include <string_view>

#include "platform/com/Variant.h"
#include "text/ByteRules.h"

namespace vantrel {

enum class DispatchKind {
  Call,  // a method, or a property read (arguments index it)
  Put,   // a property write: the one argument is the value
};

class Dispatch {
 public:
  virtual ~Dispatch() = default;
  // False when the object has no such member or the call failed inside the
  // component; `result` is then left empty. The empty name is the object's
  // default member, where it has one.
  virtual bool Invoke(std::u16string_view name, DispatchKind kind, std::span<const Variant> args,
                      Variant& result) = 0;
};

// Member names ignore the case of ASCII letters. Callers nearly always
// spell a name as the component does: that is tried first, as bytes.
inline bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size())
    return false;
  if (a.empty())
    return true;  // an empty view may have no characters to point at
  return std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0 ||
         EqualsIgnoringAsciiCase(a, b);
}

}  // namespace vantrel
