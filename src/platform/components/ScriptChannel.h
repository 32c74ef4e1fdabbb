// One transfer over a script host's channel, the only part of the framing
// that each system does its own way (ScriptChannel_linux.cpp, _win.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/components/ScriptHostProtocol.h"

namespace vantrel {

// Moves up to `size` bytes in one read or write once the channel is ready:
// how many it moved, or -1 on an error, end of file or the deadline passing
// first. Never raises SIGPIPE.
std::int64_t SendSome(ScriptChannel channel, const char* data, std::size_t size,
                      ScriptDeadline deadline);
std::int64_t ReceiveSome(ScriptChannel channel, char* data, std::size_t size,
                         ScriptDeadline deadline);

}  // namespace vantrel
