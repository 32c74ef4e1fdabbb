/*
 * Implements TestProxy on top of a TestServer whose raw handler sends each connection's first
 * request to State::Relay. The server records that request before Relay runs. Relay checks the
 * Proxy-Authorization line, then maps the target to a loopback port. It answers CONNECT with 200,
 * or forwards an absolute-form request in origin form. It then hands over any bytes already read
 * and pipes both ways. When Relay returns, the raw-handler contract makes the server close the
 * client connection.
 */
#include "support/TestProxy.h"
#include "support/TestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <optional>

namespace vantrel {

namespace {

// The buffer holds 4 characters per 3 input bytes, rounded up, plus the NUL that EVP_EncodeBlock
// writes; e.g. "user:secret" (11 bytes) gets 17 bytes and is trimmed to the 16 returned.
std::string Base64(const std::string& text) {
  std::string encoded(4 * ((text.size() + 2) / 3) + 1, '\0');
  int size = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                             reinterpret_cast<const unsigned char*>(text.data()),
                             static_cast<int>(text.size()));
  encoded.resize(static_cast<std::size_t>(size));
  return encoded;
}

// Splits "host:port" (or "[::1]:port"); false when it is not of that form.
bool SplitHostPort(const std::string& authority, std::string& host, int& port) {
  std::size_t colon = authority.rfind(':');
  if (colon == std::string::npos)
    return false;
  host = authority.substr(0, colon);
  port = std::atoi(authority.c_str() + colon + 1);
  return port > 0 && port < 65536;
}

int ConnectLoopback(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    return fd;
  }
  if (fd >= 0)
    ::close(fd);
  return -1;
}

// Loops over partial sends; MSG_NOSIGNAL turns a vanished peer into a failed send instead of
// SIGPIPE.
bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    long sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0)
      return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Copies bytes both ways until one side closes or the proxy stops.
void Pipe(ServerConnection& client, int server) {
  // The 50 ms poll timeout lets the loop notice Stopping(). POLLHUP and POLLERR are read too, so
  // recv returns 0 or an error and ends the pipe.
  char chunk[65536];
  while (!client.Stopping()) {
    pollfd entries[2] = {{client.Fd(), POLLIN, 0}, {server, POLLIN, 0}};
    int ready = ::poll(entries, 2, 50);
    if (ready < 0)
      return;
    for (int side = 0; side < 2; ++side) {
      if (!(entries[side].revents & (POLLIN | POLLHUP | POLLERR)))
        continue;
      long got = ::recv(entries[side].fd, chunk, sizeof chunk, 0);
      if (got <= 0 || !SendAll(entries[1 - side].fd, std::string_view(chunk, got)))
        return;
    }
  }
}

// Both refusals carry Content-Length 0 and Connection: close, so the client reads no body and
// expects the close that follows.
const char kRefused[] =
    "HTTP/1.1 407 Proxy Authentication Required\r\n"
    "Proxy-Authenticate: Basic realm=\"test proxy\"\r\n"
    "Content-Length: 0\r\nConnection: close\r\n\r\n";
const char kBadGateway[] =
    "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

}  // namespace

struct TestProxy::State {
  void Relay(const RecordedRequest& request, ServerConnection& client);

  std::mutex mutex_;
  std::optional<std::string> expectedAuthorization_;
  // Members are destroyed in reverse order, so server_ stops and joins its threads before the
  // mutex and credentials that Relay reads go away.
  TestServer server_;  // last: its threads call Relay, which reads the members above
};

TestProxy::TestProxy() : state_(std::make_unique<State>()) {
  state_->server_.SetRawHandler(
      [state = state_.get()](const RecordedRequest& request, ServerConnection& client) {
        state->Relay(request, client);
      });
}

TestProxy::~TestProxy() = default;

int TestProxy::Port() const {
  return state_->server_.Port();
}

std::string TestProxy::Address() const {
  return "127.0.0.1:" + std::to_string(Port());
}

void TestProxy::RequireCredentials(std::string user, std::string password) {
  std::lock_guard lock(state_->mutex_);
  state_->expectedAuthorization_ = "Basic " + Base64(user + ":" + password);
}

std::vector<RecordedRequest> TestProxy::Requests() const {
  return state_->server_.Requests();
}

RecordedRequest TestProxy::LastRequest() const {
  return state_->server_.LastRequest();
}

std::size_t TestProxy::RequestCount() const {
  return state_->server_.RequestCount();
}

void TestProxy::Stop() {
  state_->server_.Stop();
}

void TestProxy::State::Relay(const RecordedRequest& request, ServerConnection& client) {
  {
    std::lock_guard lock(mutex_);
    // A missing header also mismatches; the refused request is already recorded by the server.
    if (expectedAuthorization_ && request.Header("Proxy-Authorization") != expectedAuthorization_) {
      client.Send(kRefused);
      return;
    }
  }
  bool tunnel = request.method == "CONNECT";
  std::string authority = request.target;
  std::string path = "/";
  if (!tunnel) {
    std::size_t schemeEnd = request.target.find("://");
    if (schemeEnd == std::string::npos) {
      client.Send(kBadGateway);
      return;
    }
    std::size_t pathStart = request.target.find('/', schemeEnd + 3);
    authority = request.target.substr(schemeEnd + 3, pathStart == std::string::npos
                                                         ? std::string::npos
                                                         : pathStart - schemeEnd - 3);
    if (pathStart != std::string::npos)
      path = request.target.substr(pathStart);
    if (authority.find(':') == std::string::npos)
      authority += ":80";
  }
  std::string host;
  int port = 0;
  int server = -1;
  // Only these two host strings are dialled; any other host, a malformed authority or a refused
  // port all get 502.
  if (SplitHostPort(authority, host, port) && (host == "127.0.0.1" || host == "localhost")) {
    server = ConnectLoopback(port);
  }
  if (server < 0) {
    client.Send(kBadGateway);
    return;
  }
  bool ready;
  if (tunnel) {
    ready = client.Send("HTTP/1.1 200 Connection established\r\n\r\n");
  } else {
    std::string forward = request.method + " " + path + " " + request.version + "\r\n";
    for (const std::string& line : request.headerLines) {
      // Each line is wrapped in its own record so that Header's name matching decides which lines
      // to drop.
      RecordedRequest one;
      one.headerLines = {line};
      if (one.Header("Proxy-Authorization") || one.Header("Proxy-Connection"))
        continue;
      forward += line + "\r\n";
    }
    ready = SendAll(server, forward + "\r\n" + request.body);
  }
  // Bytes the server read past this request, such as a TLS hello sent right after CONNECT, must
  // reach the target first or they would be lost.
  if (ready && SendAll(server, client.TakeUnread()))
    Pipe(client, server);
  ::close(server);
}

}  // namespace vantrel
