/*
 * Wraps one accepted socket, plain or over OpenSSL, for a test server. It reads requests into the
 * buffer unread_, sends answers, and closes either gently or with a reset. Waits run in 50 ms
 * slices, so setting the shared stopping flag ends them promptly. closeMutex_ serializes the final
 * close with Interrupt and Reset, which may come from another thread.
 */
#include "support/ServerConnection.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace vantrel {

namespace {

// A head longer than 1 MiB without its blank line is refused; 50 ms is the slice every wait and
// sleep is cut into.
constexpr std::size_t kMaxHead = 1 << 20;
constexpr int kSlice = 50;

}  // namespace

// stopping_ is held by reference, so the flag must outlive the connection.
ServerConnection::ServerConnection(int fd, SSL* ssl, const std::atomic<bool>& stopping)
    : fd_(fd), ssl_(ssl), stopping_(stopping) {}

ServerConnection::~ServerConnection() {
  Close();
}

bool ServerConnection::Send(std::string_view bytes) {
  while (open_ && !bytes.empty()) {
    // SSL_write takes an int length, so each call sends at most 1 MiB. MSG_NOSIGNAL turns a write
    // to a vanished peer into a failed send instead of a SIGPIPE.
    long sent = ssl_ ? SSL_write(ssl_, bytes.data(),
                                 static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20)))
                     : ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0)
      return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return open_;
}

// Sends chunkSize bytes, then waits delayMs, with no wait after the last chunk; a stop request
// ends it with false.
bool ServerConnection::SendSlowly(std::string_view bytes, std::size_t chunkSize, int delayMs) {
  while (!bytes.empty()) {
    std::size_t count = std::min(chunkSize, bytes.size());
    if (!Send(bytes.substr(0, count)) || Stopping())
      return false;
    bytes.remove_prefix(count);
    if (!bytes.empty())
      SleepMs(delayMs);
  }
  return true;
}

void ServerConnection::SleepMs(int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!Stopping() && std::chrono::steady_clock::now() < end) {
    // Sleeps at most 50 ms at a time so a stop request cuts the wait short.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, kSlice)));
  }
}

ServerConnection::Wait ServerConnection::WaitReadable(int timeoutMs) {
  // Bytes already decrypted inside SSL do not show in poll, so they count as readable first.
  if (ssl_ && SSL_pending(ssl_) > 0)
    return Wait::Ready;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (open_ && !Stopping()) {
    pollfd entry{fd_, POLLIN, 0};
    int ready = ::poll(&entry, 1, kSlice);
    if (ready > 0)
      return (entry.revents & (POLLIN | POLLHUP | POLLERR)) ? Wait::Ready : Wait::Closed;
    if (ready < 0 || std::chrono::steady_clock::now() >= end)
      return Wait::Timeout;
  }
  return Wait::Closed;
}

// Appends up to 16 KB to unread_. It returns false on a timeout, a close, an error, or end of
// file.
bool ServerConnection::ReadSome(int timeoutMs) {
  if (WaitReadable(timeoutMs) != Wait::Ready)
    return false;
  char chunk[16384];
  long got = ssl_ ? SSL_read(ssl_, chunk, sizeof chunk) : ::recv(fd_, chunk, sizeof chunk, 0);
  if (got <= 0)
    return false;
  unread_.append(chunk, static_cast<std::size_t>(got));
  return true;
}

// Keeps reading, into unread_, until the peer closes, a read fails, or maxMs passes.
void ServerConnection::WaitUntilClosed(int maxMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
  while (std::chrono::steady_clock::now() < end) {
    Wait wait = WaitReadable(kSlice);
    if (wait == Wait::Closed)
      return;
    if (wait == Wait::Ready && !ReadSome(0))
      return;
  }
}

// Bytes after this request stay in unread_ for the next call. For example, a 100-byte head, blank
// line included, with Content-Length 5 takes 105 bytes. Without a Content-Length line the body is
// empty.
std::optional<RecordedRequest> ServerConnection::ReadRequest(int idleMs) {
  std::size_t headEnd;
  while ((headEnd = unread_.find("\r\n\r\n")) == std::string::npos) {
    if (unread_.size() > kMaxHead || !ReadSome(idleMs))
      return std::nullopt;
  }
  RecordedRequest request;
  request.tls = ssl_ != nullptr;
  if (!ParseRequestHead(std::string_view(unread_).substr(0, headEnd + 4), request)) {
    return std::nullopt;
  }
  std::size_t bodySize = 0;
  if (std::optional<std::string> length = request.Header("Content-Length")) {
    // Text that is not a number parses as 0, which gives an empty body.
    bodySize = std::strtoull(length->c_str(), nullptr, 10);
  }
  std::size_t total = headEnd + 4 + bodySize;
  while (unread_.size() < total) {
    if (!ReadSome(idleMs))
      return std::nullopt;
  }
  request.raw = unread_.substr(0, total);
  request.body = unread_.substr(headEnd + 4, bodySize);
  unread_.erase(0, total);
  return request;
}

// Hands over the buffered bytes and leaves the buffer empty.
std::string ServerConnection::TakeUnread() {
  std::string taken;
  taken.swap(unread_);
  return taken;
}

// Shutting down, rather than closing, wakes a read blocked in another thread while the descriptor
// stays valid until Close.
void ServerConnection::Interrupt() {
  std::lock_guard lock(closeMutex_);
  if (open_)
    ::shutdown(fd_, SHUT_RDWR);
}

void ServerConnection::Reset() {
  std::lock_guard lock(closeMutex_);
  if (!open_)
    return;
  // Lingering with a zero timeout makes close send a reset instead of an orderly end.
  linger hard{1, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  if (ssl_)
    SSL_free(ssl_);
  ssl_ = nullptr;
  ::close(fd_);
  open_ = false;
}

void ServerConnection::Close() {
  if (!open_)
    return;
  // Only the write side is shut, so the client sees the end of the answer while input can still be
  // drained.
  if (ssl_)
    SSL_shutdown(ssl_);
  ::shutdown(fd_, SHUT_WR);
  // Closing with unread input would reset the connection and could destroy
  // the answer before the client reads it: drain briefly first.
  char sink[4096];
  for (int round = 0; round < 4 && !Stopping(); ++round) {
    pollfd entry{fd_, POLLIN, 0};
    if (::poll(&entry, 1, kSlice) <= 0 || ::recv(fd_, sink, sizeof sink, 0) <= 0)
      break;
  }
  // The lock is taken only for the teardown, so Interrupt or Reset on another thread never acts on
  // a closed descriptor.
  std::lock_guard lock(closeMutex_);
  if (ssl_)
    SSL_free(ssl_);
  ssl_ = nullptr;
  ::close(fd_);
  open_ = false;
}

}  // namespace vantrel
