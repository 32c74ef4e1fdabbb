// The components registered by ProgID, shared by both systems' COM runtime.
#pragma once

#include <string_view>

#include "platform/com/Com.h"

namespace vantrel {

// The factory registered for `progId` (compared without case); empty when
// none is.
ComponentFactory FindComponent(std::u16string_view progId);

}  // namespace vantrel
