/*
 * Moves bytes over the script host's socket without blocking: each transfer polls for readiness
 * until the deadline, then makes one non-blocking send or recv, and loops when the call was
 * interrupted or would block.
 */
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/components/ScriptChannel.h"

namespace vantrel {

namespace {

// Waits until `fd` is ready for `events`; false once the deadline passed.
bool Await(int fd, short events, ScriptDeadline deadline) {
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (deadline != ScriptDeadline::max() && left.count() <= 0)
      return false;
    // The poll timeout is rounded up by one millisecond so a wait does not end just short of the
    // deadline, and capped to fit an int; a max() deadline waits without limit (-1).
    int timeout = deadline == ScriptDeadline::max()
                      ? -1
                      : static_cast<int>(std::min<std::int64_t>(left.count() + 1, 1 << 30));
    pollfd p{fd, events, 0};
    int ready = poll(&p, 1, timeout);
    if (ready > 0)
      return true;
    // On EINTR the loop restarts and recomputes the time left.
    if (ready < 0 && errno != EINTR)
      return false;
  }
}

template <typename Move>
std::int64_t Transfer(int fd, short events, ScriptDeadline deadline, Move move) {
  for (;;) {
    if (!Await(fd, events, deadline))
      return -1;
    ssize_t moved = move();
    if (moved < 0 && (errno == EINTR || errno == EAGAIN))
      continue;
    // Zero bytes moved, which is end of file on a receive, is reported as -1 like an error.
    return moved > 0 ? moved : -1;
  }
}

}  // namespace

std::int64_t SendSome(ScriptChannel fd, const char* data, std::size_t size,
                      ScriptDeadline deadline) {
  return Transfer(fd, POLLOUT, deadline,
                  [&] { return send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT); });
}

std::int64_t ReceiveSome(ScriptChannel fd, char* data, std::size_t size, ScriptDeadline deadline) {
  return Transfer(fd, POLLIN, deadline, [&] { return recv(fd, data, size, MSG_DONTWAIT); });
}

}  // namespace vantrel
