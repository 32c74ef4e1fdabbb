// TestServer and TestProxy of the Windows test programs, on the test peer.
#include <winsock2.h>

#include <chrono>
#include <thread>

#include "support/TestProxy.h"
#include "support/TestServer.h"
#include "support/windows/PeerClient.h"

namespace vantrel {

namespace {

// Gives the word the peer expects for a certificate kind, with an empty optional (no TLS) as
// "plain"; the return after the switch answers a value outside the four named kinds.
const char* KindName(const std::optional<TestCertKind>& tls) {
  if (!tls)
    return "plain";
  switch (*tls) {
    case TestCertKind::Good:
      return "good";
    case TestCertKind::WrongHost:
      return "wrong-host";
    case TestCertKind::Expired:
      return "expired";
    case TestCertKind::Untrusted:
      return "untrusted";
  }
  return "plain";
}

// An empty list gives a default-built RecordedRequest, since back() on an empty vector is
// undefined.
RecordedRequest Last(const std::vector<RecordedRequest>& requests) {
  return requests.empty() ? RecordedRequest() : requests.back();
}

// A server or proxy of the peer, named by the peer.
struct PeerObject {
  std::string id;
  int port = 0;
};

// The peer answers with the object's id in the first field and its port as decimal text in the
// second; at() and stoi() throw when either is missing or the port is not a number.
PeerObject AskForObject(const PeerFields& command) {
  const PeerFields answer = AskPeer(command);
  return {answer.at(0), std::stoi(answer.at(1))};
}

// Clearing the id makes a second call send nothing, so Stop() followed by the destructor closes
// the object on the peer once.
void Close(std::string& id) {
  if (!id.empty())
    AskPeer({"close", id});
  id.clear();
}

}  // namespace

struct TestServer::State : PeerObject {
  bool tls = false;
  Loopback address = Loopback::V4;
};

TestServer::TestServer(std::optional<TestCertKind> tls, Loopback address) {
  PeerFields command{"server", KindName(tls)};
  if (address == Loopback::V6)
    command.push_back("v6");
  state_ = std::make_unique<State>(State{AskForObject(command), tls.has_value(), address});
}

TestServer::~TestServer() {
  Stop();
}

int TestServer::Port() const {
  return state_->port;
}

std::string TestServer::BaseUrl() const {
  const char* host = state_->address == Loopback::V6 ? "[::1]"
                     : state_->tls                   ? "localhost"
                                                     : "127.0.0.1";
  return std::string(state_->tls ? "https" : "http") + "://" + host + ":" +
         std::to_string(state_->port);
}

std::string TestServer::Url(std::string_view pathAndQuery) const {
  return BaseUrl() + std::string(pathAndQuery);
}

void TestServer::SetReply(Reply reply) {
  PeerFields command{"reply", state_->id};
  AppendReplyFields(reply, command);
  AskPeer(command);
}

void TestServer::SetReplyFor(std::string target, Reply reply) {
  PeerFields command{"reply-for", state_->id, std::move(target)};
  AppendReplyFields(reply, command);
  AskPeer(command);
}

std::vector<RecordedRequest> TestServer::Requests() const {
  return PeerRequests(state_->id);
}

RecordedRequest TestServer::LastRequest() const {
  return Last(Requests());
}

std::size_t TestServer::RequestCount() const {
  return Requests().size();
}

// Polls the peer every 20 ms, fetching the whole request list each time; the count is checked
// before the deadline, so a count already reached returns true even with a zero timeout, and the
// wait can overrun by one sleep plus a round trip.
bool TestServer::WaitForRequests(std::size_t count, int timeoutMs) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (RequestCount() < count) {
    if (std::chrono::steady_clock::now() >= deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

int TestServer::ConnectionCount() const {
  return std::stoi(AskPeer({"connections", state_->id}).at(0));
}

void TestServer::Stop() {
  Close(state_->id);
}

// Port 0 in the zeroed address lets the system pick a free port, which getsockname() then reads
// back; this runs on the local machine, not on the peer.
int UnusedLoopbackPort() {
  // Bound and closed again: the system hands that port to nobody at once.
  SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof address;
  ::bind(socket, reinterpret_cast<sockaddr*>(&address), size);
  ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
  ::closesocket(socket);
  return ntohs(address.sin_port);
}

// True only when the peer's first field is exactly "1".
bool CanBindIpv6Loopback() {
  return AskPeer({"ipv6"}).at(0) == "1";
}

struct TestProxy::State : PeerObject {};

TestProxy::TestProxy() : state_(std::make_unique<State>(State{AskForObject({"proxy"})})) {}

TestProxy::~TestProxy() {
  Stop();
}

int TestProxy::Port() const {
  return state_->port;
}

void TestProxy::Stop() {
  Close(state_->id);
}

std::string TestProxy::Address() const {
  return "127.0.0.1:" + std::to_string(state_->port);
}

void TestProxy::RequireCredentials(std::string user, std::string password) {
  AskPeer({"credentials", state_->id, user, password});
}

std::vector<RecordedRequest> TestProxy::Requests() const {
  return PeerRequests(state_->id);
}

RecordedRequest TestProxy::LastRequest() const {
  return Last(Requests());
}

std::size_t TestProxy::RequestCount() const {
  return Requests().size();
}

}  // namespace vantrel
