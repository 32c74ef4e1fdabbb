// Frames over a pipe handle. The program's end is overlapped, so that every
// wait has its deadline; the host's own end is a plain handle, on which the
// same calls simply complete before they return.
#include "platform/WindowsHeaders.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/components/ScriptHostProtocol.h"

namespace vantrel {

namespace {

// Small frames go as one write and arrive as one read: under Wine each pipe
// operation is a round trip to its server.
constexpr std::size_t kOneWriteBytes = 64 * 1024;
constexpr std::size_t kFirstReadBytes = 64 * 1024;

HANDLE ThreadEvent() {
  // One per thread, kept: a call makes no kernel object of its own.
  thread_local struct Owner {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ~Owner() {
      if (event != nullptr)
        CloseHandle(event);
    }
  } owner;
  return owner.event;
}

// One ReadFile or WriteFile: how many bytes it moved, or -1 on an error, end
// of file or the deadline passing first.
std::int64_t Transfer(HANDLE pipe, char* data, std::size_t size, bool write,
                      ScriptDeadline deadline) {
  OVERLAPPED overlapped{};
  overlapped.hEvent = ThreadEvent();
  if (overlapped.hEvent == nullptr)
    return -1;
  ResetEvent(overlapped.hEvent);
  const auto count = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  BOOL done = write ? WriteFile(pipe, data, count, nullptr, &overlapped)
                    : ReadFile(pipe, data, count, nullptr, &overlapped);
  if (!done && GetLastError() != ERROR_IO_PENDING)
    return -1;
  DWORD moved = 0;
  if (!done) {
    DWORD wait = INFINITE;
    if (deadline != ScriptDeadline::max()) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      wait = static_cast<DWORD>(std::clamp<std::int64_t>(left.count() + 1, 0, 1 << 30));
    }
    if (WaitForSingleObject(overlapped.hEvent, wait) != WAIT_OBJECT_0) {
      CancelIoEx(pipe, &overlapped);
      GetOverlappedResult(pipe, &overlapped, &moved, TRUE);
      return -1;
    }
  }
  if (!GetOverlappedResult(pipe, &overlapped, &moved, FALSE) || moved == 0)
    return -1;
  return moved;
}

bool WriteAll(HANDLE pipe, const char* data, std::size_t size, ScriptDeadline deadline) {
  while (size > 0) {
    std::int64_t sent = Transfer(pipe, const_cast<char*>(data), size, true, deadline);
    if (sent <= 0)
      return false;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

bool ReadAll(HANDLE pipe, char* data, std::size_t size, ScriptDeadline deadline) {
  while (size > 0) {
    std::int64_t got = Transfer(pipe, data, size, false, deadline);
    if (got <= 0)
      return false;
    data += got;
    size -= static_cast<std::size_t>(got);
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
    return WriteAll(channel, frame.data(), frame.size(), deadline);
  }
  return WriteAll(channel, reinterpret_cast<const char*>(&size), sizeof size, deadline) &&
         WriteAll(channel, bytes.data(), bytes.size(), deadline);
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
    std::int64_t read = Transfer(channel, first.data() + got, first.size() - got, false, deadline);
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
    if (!ReadAll(channel, bytes.data() + at, chunk, deadline))
      return false;
  }
  return true;
}

}  // namespace vantrel
