/*
 * Moves length-prefixed frames over a socket on Linux, with a deadline on every wait. Before each
 * send or recv, Await polls with the time left, so no step waits past the deadline. A frame is its
 * four-byte length, in the machine's byte order, then its bytes. Reading checks that length
 * against the caller's bound and the protocol maximum before any body byte is read, then reads the
 * body in chunks.
 */
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/components/ScriptHostProtocol.h"

namespace vantrel {

namespace {

// Waits until `fd` is ready for `events`; false once the deadline passed.
bool Await(int fd, short events, ScriptDeadline deadline) {
  // Each pass recomputes the time left, so a poll cut short by a signal resumes with what remains.
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (deadline != ScriptDeadline::max() && left.count() <= 0)
      return false;
    // ScriptDeadline::max() waits with no limit (-1). The +1 rounds the millisecond up, so poll
    // does not wake just before the deadline; the cap of 2^30 keeps the value in an int.
    int timeout = deadline == ScriptDeadline::max()
                      ? -1
                      : static_cast<int>(std::min<std::int64_t>(left.count() + 1, 1 << 30));
    pollfd p{fd, events, 0};
    int ready = poll(&p, 1, timeout);
    if (ready > 0)
      return true;
    // A poll that returns 0 timed out; the next pass then finds no time left and returns false.
    if (ready < 0 && errno != EINTR)
      return false;
  }
}

bool WriteAll(int fd, const char* data, std::size_t size, ScriptDeadline deadline) {
  while (size > 0) {
    if (!Await(fd, POLLOUT, deadline))
      return false;
    // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE. MSG_DONTWAIT keeps a
    // readiness that vanished from blocking; EAGAIN then goes back to Await.
    ssize_t sent = send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0 && (errno == EINTR || errno == EAGAIN))
      continue;
    if (sent <= 0)
      return false;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

bool ReadAll(int fd, char* data, std::size_t size, ScriptDeadline deadline) {
  while (size > 0) {
    if (!Await(fd, POLLIN, deadline))
      return false;
    ssize_t got = recv(fd, data, size, MSG_DONTWAIT);
    if (got < 0 && (errno == EINTR || errno == EAGAIN))
      continue;
    // A result of 0 is end of file: the peer closed its end.
    if (got <= 0)
      return false;
    data += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

bool WriteScriptFrame(ScriptChannel fd, std::string_view bytes, ScriptDeadline deadline) {
  if (bytes.size() > kMaxScriptFrameBytes)
    return false;
  auto size = static_cast<std::uint32_t>(bytes.size());
  return WriteAll(fd, reinterpret_cast<const char*>(&size), sizeof size, deadline) &&
         WriteAll(fd, bytes.data(), bytes.size(), deadline);
}

bool ReadScriptFrame(ScriptChannel fd, std::string& bytes, ScriptDeadline deadline,
                     std::uint32_t maxBytes) {
  std::uint32_t size = 0;
  if (!ReadAll(fd, reinterpret_cast<char*>(&size), sizeof size, deadline) ||
      size > std::min(maxBytes, kMaxScriptFrameBytes))
    return false;
  // The announced length is only a claim: the buffer grows with what
  // arrives, so a peer that announces much and sends little costs little.
  bytes.clear();
  std::size_t left = size;
  while (left > 0) {
    std::size_t chunk = std::min<std::size_t>(left, kScriptFrameChunkBytes);
    std::size_t at = bytes.size();
    bytes.resize(at + chunk);
    if (!ReadAll(fd, bytes.data() + at, chunk, deadline))
      return false;
    left -= chunk;
  }
  return true;
}

}  // namespace vantrel
