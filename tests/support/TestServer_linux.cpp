/*
 * Implements TestServer on Linux. State binds a loopback listener, and an accept thread polls it
 * and starts one worker thread per connection. Each worker runs Serve: an optional TLS handshake,
 * registration in live_, then a loop that reads requests, records them under mutex_ and answers. A
 * raw handler, a per-target reply, the fixed reply or the handler produces the answer. Reply
 * settings are shared pointers snapshotted under the lock, so a test may change them while workers
 * answer. Stop sets stopping_, joins the accept thread, interrupts live connections and joins the
 * workers.
 */
#include "support/TestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace vantrel {

namespace {

// Longest silence before a request ends a connection; a stalled answer waits four times this, 120
// s.
constexpr int kIdleMs = 30'000;

[[noreturn]] void Die(const char* what) {
  std::perror(what);
  std::abort();
}

// A socket bound to 127.0.0.1 (or ::1) on a port the system picks; -1 when
// that address cannot be bound.
int TryBindLoopback(Loopback address, int& port) {
  // The zeroed storage leaves port 0, so the system picks a free port; getsockname below reads it
  // back.
  const bool v6 = address == Loopback::V6;
  int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    Die("socket");
  sockaddr_storage storage{};
  socklen_t size = 0;
  if (v6) {
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
    in6->sin6_family = AF_INET6;
    in6->sin6_addr = in6addr_loopback;
    size = sizeof *in6;
  } else {
    auto* in4 = reinterpret_cast<sockaddr_in*>(&storage);
    in4->sin_family = AF_INET;
    in4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    size = sizeof *in4;
  }
  auto* any = reinterpret_cast<sockaddr*>(&storage);
  if (::bind(fd, any, size) != 0) {
    ::close(fd);
    return -1;
  }
  ::getsockname(fd, any, &size);
  port = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port
                  : reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
  return fd;
}

// Aborts rather than returning -1, for callers whose address must always bind.
int BindLoopback(Loopback address, int& port) {
  int fd = TryBindLoopback(address, port);
  if (fd < 0)
    Die("bind");
  return fd;
}

// Reuses RecordedRequest's header lookup to search reply headers.
bool HasLine(const std::vector<std::string>& lines, std::string_view name) {
  RecordedRequest probe;
  probe.headerLines = lines;
  return probe.Header(name).has_value();
}

}  // namespace

struct TestServer::State {
  State(std::optional<TestCertKind> tls, Loopback address);
  ~State();
  void Stop();
  void AcceptLoop();
  void Serve(int fd);
  void Answer(const RecordedRequest& request, const Reply& reply, ServerConnection& connection,
              bool& keepOpen);

  Loopback address_;
  int listenFd_ = -1;
  int port_ = 0;
  SSL_CTX* tls_ = nullptr;
  // Read by the accept loop and each worker, and held by reference in every ServerConnection, so
  // one store reaches all waits.
  std::atomic<bool> stopping_ = false;
  // Incremented before any handshake, so failed TLS handshakes count too.
  std::atomic<int> connections_ = 0;
  std::thread acceptThread_;

  mutable std::mutex mutex_;
  mutable std::condition_variable recorded_;
  std::vector<RecordedRequest> requests_;
  // Shared, not copied per request: a fixed reply may hold a body of many MB.
  std::shared_ptr<const ReplyHandler> handler_;
  std::shared_ptr<const Reply> fixedReply_;
  // Looked up after the fixed reply and handler are copied, so a matching target overrides both.
  std::map<std::string, std::shared_ptr<const Reply>> targetReplies_;
  // When set, it takes precedence over every other answer source.
  std::shared_ptr<const RawHandler> rawHandler_;
  // Raw pointers to connections living on worker stacks; each is erased before its connection is
  // destroyed.
  std::set<ServerConnection*> live_;
  // The done flag is shared with the thread, so AcceptLoop can join only threads that will not
  // block it.
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::list<Worker> workers_;
};

TestServer::State::State(std::optional<TestCertKind> tls, Loopback address) : address_(address) {
  // Ignored for the whole process: writing to a closed socket then fails with an error instead of
  // killing the program.
  std::signal(SIGPIPE, SIG_IGN);  // a client that leaves must not end the test program
  if (tls) {
    const TestCertFiles& files = TestServerCertificate(*tls);
    tls_ = SSL_CTX_new(TLS_server_method());
    if (!tls_ ||
        SSL_CTX_use_certificate_file(tls_, files.certificatePath.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_use_PrivateKey_file(tls_, files.keyPath.c_str(), SSL_FILETYPE_PEM) != 1) {
      Die("TLS server set-up");
    }
  }
  fixedReply_ = std::make_shared<const Reply>(Reply{.body = "ok"});
  listenFd_ = BindLoopback(address, port_);
  if (::listen(listenFd_, 64) != 0)
    Die("listen");
  // Started last, once everything the loop reads is set.
  acceptThread_ = std::thread([this] { AcceptLoop(); });
}

// Stop runs before the SSL_CTX is freed, because worker SSL objects were made from it.
TestServer::State::~State() {
  Stop();
  if (tls_)
    SSL_CTX_free(tls_);
}

std::string TestServer::BaseUrl() const {
  const char* host = state_->address_ == Loopback::V6 ? "[::1]" : "127.0.0.1";
  return std::string(state_->tls_ ? "https" : "http") + "://" + host + ":" +
         std::to_string(state_->port_);
}

std::string TestServer::Url(std::string_view pathAndQuery) const {
  return BaseUrl() + std::string(pathAndQuery);
}

void TestServer::SetReply(Reply reply) {
  std::lock_guard lock(state_->mutex_);
  // Also drops any handler or raw handler, while target replies set by SetReplyFor stay.
  state_->fixedReply_ = std::make_shared<const Reply>(std::move(reply));
  state_->handler_ = nullptr;
  state_->rawHandler_ = nullptr;
}

void TestServer::SetReplyFor(std::string target, Reply reply) {
  std::lock_guard lock(state_->mutex_);
  state_->targetReplies_[std::move(target)] = std::make_shared<const Reply>(std::move(reply));
}

// Clearing the fixed reply is what makes Serve call this handler; target replies still take
// precedence.
void TestServer::SetHandler(ReplyHandler handler) {
  std::lock_guard lock(state_->mutex_);
  state_->handler_ = std::make_shared<const ReplyHandler>(std::move(handler));
  state_->fixedReply_ = nullptr;
  state_->rawHandler_ = nullptr;
}

void TestServer::SetRawHandler(RawHandler handler) {
  std::lock_guard lock(state_->mutex_);
  // Leaves the other sources in place: a raw handler wins regardless.
  state_->rawHandler_ = std::make_shared<const RawHandler>(std::move(handler));
}

std::vector<RecordedRequest> TestServer::Requests() const {
  std::lock_guard lock(state_->mutex_);
  return state_->requests_;
}

RecordedRequest TestServer::LastRequest() const {
  std::lock_guard lock(state_->mutex_);
  return state_->requests_.empty() ? RecordedRequest{} : state_->requests_.back();
}

std::size_t TestServer::RequestCount() const {
  std::lock_guard lock(state_->mutex_);
  return state_->requests_.size();
}

// With a predicate, wait_for returns its final value, and true at once if enough requests are
// already recorded; Serve notifies after each recording.
bool TestServer::WaitForRequests(std::size_t count, int timeoutMs) const {
  std::unique_lock lock(state_->mutex_);
  return state_->recorded_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                    [&] { return state_->requests_.size() >= count; });
}

TestServer::TestServer(std::optional<TestCertKind> tls, Loopback address)
    : state_(std::make_unique<State>(tls, address)) {}

TestServer::~TestServer() = default;

void TestServer::Stop() {
  state_->Stop();
}

int TestServer::Port() const {
  return state_->port_;
}

int TestServer::ConnectionCount() const {
  return state_->connections_.load();
}

void TestServer::State::Stop() {
  // exchange makes Stop idempotent, so the destructor's call after an explicit Stop returns at
  // once.
  if (stopping_.exchange(true))
    return;
  // The accept thread is joined first so workers_ no longer changes; then live connections are
  // woken, workers joined, and the listener closed last.
  if (acceptThread_.joinable())
    acceptThread_.join();
  {
    std::lock_guard lock(mutex_);
    for (ServerConnection* connection : live_) connection->Interrupt();
  }
  for (Worker& worker : workers_) worker.thread.join();
  workers_.clear();
  ::close(listenFd_);
}

void TestServer::State::AcceptLoop() {
  // The 50 ms poll bounds how long stopping_ goes unnoticed.
  while (!stopping_) {
    pollfd entry{listenFd_, POLLIN, 0};
    if (::poll(&entry, 1, 50) <= 0)
      continue;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
      continue;
    ++connections_;
    // Finished workers are joined here so that a long benchmark does not pile them up.
    for (auto it = workers_.begin(); it != workers_.end();) {
      if (it->done->load()) {
        it->thread.join();
        it = workers_.erase(it);
      } else {
        ++it;
      }
    }
    // Set by the thread when Serve returns, after its connection is destroyed.
    auto done = std::make_shared<std::atomic<bool>>(false);
    workers_.push_back({std::thread([this, fd, done] {
                          Serve(fd);
                          *done = true;
                        }),
                        done});
  }
}

void TestServer::State::Serve(int fd) {
  timeval limit{10, 0};  // a backstop: no single send or handshake blocks longer
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  int noDelay = 1;  // small answers go out at once, not after the client's delayed ACK
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
  SSL* ssl = nullptr;
  if (tls_) {
    ssl = SSL_new(tls_);
    SSL_set_fd(ssl, fd);
    // A failed handshake closes the socket without recording anything; only ConnectionCount sees
    // it.
    if (SSL_accept(ssl) != 1) {
      SSL_free(ssl);
      ::close(fd);
      return;
    }
  }
  // Owns fd and ssl from here, and closes them when Serve returns.
  ServerConnection connection(fd, ssl, stopping_);
  {
    // Inserting and checking stopping_ under the lock Stop uses for its interrupt loop means
    // either Stop sees this connection or this sees stopping_, so no connection misses the
    // wake-up.
    std::lock_guard lock(mutex_);
    live_.insert(&connection);
    if (stopping_)
      connection.Interrupt();
  }
  bool keepOpen = true;
  while (keepOpen && !stopping_) {
    std::optional<RecordedRequest> request = connection.ReadRequest(kIdleMs);
    if (!request)
      break;
    // The sources are copied under the lock and used after it, so a slow answer blocks neither
    // other workers nor the setters.
    std::shared_ptr<const ReplyHandler> handler;
    std::shared_ptr<const Reply> fixedReply;
    std::shared_ptr<const RawHandler> rawHandler;
    {
      std::lock_guard lock(mutex_);
      // Recorded before answering, so raw-handled requests are counted too; waiters are woken
      // after the lock is released.
      requests_.push_back(*request);
      handler = handler_;
      fixedReply = fixedReply_;
      rawHandler = rawHandler_;
      const auto forTarget = targetReplies_.find(request->target);
      if (forTarget != targetReplies_.end())
        fixedReply = forTarget->second;
    }
    recorded_.notify_all();
    // A raw handler owns the rest of the connection: one request, and the connection closes when
    // Serve returns.
    if (rawHandler) {
      (*rawHandler)(*request, connection);
      break;
    }
    if (fixedReply) {
      Answer(*request, *fixedReply, connection, keepOpen);
    } else {
      // fixedReply is null only after SetHandler, which also set handler_.
      Answer(*request, (*handler)(*request), connection, keepOpen);
    }
  }
  std::lock_guard lock(mutex_);
  live_.erase(&connection);
  // The destructor closes the connection after it left the live set.
}

void TestServer::State::Answer(const RecordedRequest& request, const Reply& reply,
                               ServerConnection& connection, bool& keepOpen) {
  if (reply.delayMs > 0)
    connection.SleepMs(reply.delayMs);
  std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason + "\r\n";
  for (const std::string& line : reply.headers) head += line + "\r\n";
  // A Content-Length or Transfer-Encoding line among the reply headers suppresses the automatic
  // length, as does an endless body.
  bool framed =
      HasLine(reply.headers, "Content-Length") || HasLine(reply.headers, "Transfer-Encoding");
  if (reply.addContentLength && !reply.endless && !framed) {
    head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
  }
  head += "\r\n";
  // These send the head only, but the length above still counts the body: a HEAD for body "ok"
  // gets Content-Length: 2 and no bytes.
  bool noBody = request.method == "HEAD" || reply.status == 204 || reply.status == 304;
  // The connection stays open unless the reply says close, the body is endless, or the client sent
  // Connection: close.
  keepOpen = !reply.close && !reply.endless && request.Header("Connection") != "close";

  // Sends only the head, then holds the socket until the client closes, the server stops, or 120 s
  // pass.
  if (reply.stallAfterHeaders) {
    connection.Send(head);
    connection.WaitUntilClosed(kIdleMs * 4);
    keepOpen = false;
  } else if (reply.resetAfter) {
    // Sends the head and the first resetAfter body bytes, the whole body when that is longer, then
    // resets.
    connection.Send(head + reply.body.substr(0, *reply.resetAfter));
    connection.Reset();
    keepOpen = false;
  } else if (reply.endless) {
    // Repeats the body, or 64 KiB of 'x' when it is empty, until a send fails or the server stops.
    std::string piece = reply.body.empty() ? std::string(64 * 1024, 'x') : reply.body;
    if (connection.Send(head)) {
      while (connection.Send(piece) && !connection.Stopping()) {
      }
    }
    keepOpen = false;
  } else if (noBody || reply.body.size() > 65536) {
    // A big body goes out on its own rather than being copied behind the head.
    keepOpen = connection.Send(head) && (noBody || connection.Send(reply.body)) && keepOpen;
  } else if (!connection.Send(head + reply.body)) {
    // A failed combined send ends the connection.
    keepOpen = false;
  }
  // Only here is a kept-open answer left unclosed; every other path ends the connection in order.
  if (!keepOpen)
    connection.Close();
}

// Listens but never accepts, so the backlog of 16 holds clients whose bytes no one reads.
SilentListener::SilentListener() {
  fd_ = BindLoopback(Loopback::V4, port_);
  if (::listen(fd_, 16) != 0)
    Die("listen");
}

SilentListener::~SilentListener() {
  ::close(fd_);
}

// Binds a system-chosen port, then releases it without listening.
int UnusedLoopbackPort() {
  int port = 0;
  int fd = BindLoopback(Loopback::V4, port);
  ::close(fd);  // nothing listens there now: a connection to it is refused
  return port;
}

// Binding alone decides the answer; nothing listens on the socket.
bool CanBindIpv6Loopback() {
  int port = 0;
  int fd = TryBindLoopback(Loopback::V6, port);
  if (fd < 0)
    return false;
  ::close(fd);
  return true;
}

}  // namespace vantrel
