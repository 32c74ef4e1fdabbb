// Chinese literals in tests are UTF-8; the system's texts are GBK.
#pragma once

#include <string_view>

#include "platform/codepage/CodePage.h"

namespace vantrel {

inline TextValue Gbk(std::string_view utf8) {
  return GbkFromUtf8(utf8);
}

}  // namespace vantrel
