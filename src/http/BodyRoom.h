// Growth of a response body that is read piece by piece into one buffer.
#pragma once

#include <algorithm>
#include <cstddef>

namespace vantrel {

// Room for `size` bytes in `body` (a TextValue or a ByteSet). A big body
// grows four-fold rather than two-fold: every regrowth copies the body into
// fresh pages, and capacity that is never written costs address space, not
// memory.
template <typename Buffer>
void MakeRoom(Buffer& body, std::size_t size) {
  constexpr std::size_t kFourFoldUpTo = std::size_t{256} << 20;
  if (size <= body.capacity())
    return;
  const std::size_t factor = body.capacity() < kFourFoldUpTo ? 4 : 2;
  body.reserve(std::max(size, body.capacity() * factor));
}

}  // namespace vantrel
