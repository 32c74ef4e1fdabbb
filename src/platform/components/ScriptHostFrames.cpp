// A frame is its length as four bytes, then its bytes.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/components/ScriptChannel.h"
#include "platform/components/ScriptHostProtocol.h"

namespace vantrel {

namespace {

// Small frames go as one write and arrive as one read: each transfer is a
// system call, and under Wine a round trip to the pipe's server.
constexpr std::size_t kOneWriteBytes = 64 * 1024;
constexpr std::size_t kFirstReadBytes = 64 * 1024;

// All `size` bytes through `transfer` (SendSome or ReceiveSome), one
// transfer after another; false at the first that moves nothing.
template <typename Byte, typename Transfer>
bool MoveAll(ScriptChannel channel, Byte* data, std::size_t size, ScriptDeadline deadline,
             Transfer transfer) {
  while (size > 0) {
    std::int64_t moved = transfer(channel, data, size, deadline);
    if (moved <= 0)
      return false;
    data += moved;
    size -= static_cast<std::size_t>(moved);
  }
  return true;
}

}  // namespace

bool WriteScriptFrame(ScriptChannel channel, std::string_view bytes, ScriptDeadline deadline) {
  if (bytes.size() > kMaxScriptFrameBytes)
    return false;
  auto size = static_cast<std::uint32_t>(bytes.size());
  if (bytes.size() <= kOneWriteBytes) {
    std::string frame(reinterpret_cast<const char*>(&size), sizeof size);
    frame.append(bytes);
    return MoveAll(channel, frame.data(), frame.size(), deadline, SendSome);
  }
  return MoveAll(channel, reinterpret_cast<const char*>(&size), sizeof size, deadline, SendSome) &&
         MoveAll(channel, bytes.data(), bytes.size(), deadline, SendSome);
}

bool ReadScriptFrame(ScriptChannel channel, std::string& bytes, ScriptDeadline deadline,
                     std::uint32_t maxBytes) {
  // The two ends take turns, one frame each, so a first read that asks for
  // more than the length can only get this frame's bytes: more is a fault.
  bytes.clear();
  // Kept per thread: a frame's first read allocates nothing.
  thread_local std::string first(kFirstReadBytes, '\0');
  std::size_t got = 0;
  while (got < sizeof(std::uint32_t)) {
    std::int64_t read = ReceiveSome(channel, first.data() + got, first.size() - got, deadline);
    if (read <= 0)
      return false;
    got += static_cast<std::size_t>(read);
  }
  std::uint32_t size = 0;
  std::memcpy(&size, first.data(), sizeof size);
  if (size > std::min(maxBytes, kMaxScriptFrameBytes) || got - sizeof size > size)
    return false;
  bytes.assign(first, sizeof size, got - sizeof size);
  // The announced length is only a claim: the buffer grows with what
  // arrives, so a peer that announces much and sends little costs little.
  while (bytes.size() < size) {
    std::size_t at = bytes.size();
    std::size_t chunk = std::min<std::size_t>(size - at, kScriptFrameChunkBytes);
    bytes.resize(at + chunk);
    if (!MoveAll(channel, bytes.data() + at, chunk, deadline, ReceiveSome))
      return false;
  }
  return true;
}

}  // namespace vantrel
