// TestServer and TestProxy of the Windows test programs, on the test peer.
#include <winsock2.h>

#include <chrono>
#include <thread>

#include "support/TestProxy.h"
#include "support/TestServer.h"
#include "support/windows/PeerClient.h"

namespace vantrel {

namespace {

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

RecordedRequest Last(const std::vector<RecordedRequest>& requests) {
  return requests.empty() ? RecordedRequest() : requests.back();
}

}  // namespace

TestServer::TestServer(std::optional<TestCertKind> tls, Loopback address)
    : tls_(tls.has_value()), address_(address) {
  PeerFields command{"server", KindName(tls)};
  if (address == Loopback::V6)
    command.push_back("v6");
  const PeerFields answer = AskPeer(command);
  id_ = answer.at(0);
  port_ = std::stoi(answer.at(1));
}

TestServer::~TestServer() {
  Stop();
}

std::string TestServer::BaseUrl() const {
  const char* host = address_ == Loopback::V6 ? "[::1]" : tls_ ? "localhost" : "127.0.0.1";
  return std::string(tls_ ? "https" : "http") + "://" + host + ":" + std::to_string(port_);
}

std::string TestServer::Url(std::string_view pathAndQuery) const {
  return BaseUrl() + std::string(pathAndQuery);
}

void TestServer::SetReply(Reply reply) {
  PeerFields command{"reply", id_};
  AppendReplyFields(reply, command);
  AskPeer(command);
}

void TestServer::SetReplyFor(std::string target, Reply reply) {
  PeerFields command{"reply-for", id_, std::move(target)};
  AppendReplyFields(reply, command);
  AskPeer(command);
}

std::vector<RecordedRequest> TestServer::Requests() const {
  return PeerRequests(id_);
}

RecordedRequest TestServer::LastRequest() const {
  return Last(Requests());
}

std::size_t TestServer::RequestCount() const {
  return Requests().size();
}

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
  return std::stoi(AskPeer({"connections", id_}).at(0));
}

void TestServer::Stop() {
  if (!id_.empty())
    AskPeer({"close", id_});
  id_.clear();
}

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

bool CanBindIpv6Loopback() {
  return AskPeer({"ipv6"}).at(0) == "1";
}

TestProxy::TestProxy() {
  const PeerFields answer = AskPeer({"proxy"});
  id_ = answer.at(0);
  port_ = std::stoi(answer.at(1));
}

TestProxy::~TestProxy() {
  AskPeer({"close", id_});
}

std::string TestProxy::Address() const {
  return "127.0.0.1:" + std::to_string(port_);
}

void TestProxy::RequireCredentials(std::string user, std::string password) {
  AskPeer({"credentials", id_, user, password});
}

std::vector<RecordedRequest> TestProxy::Requests() const {
  return PeerRequests(id_);
}

RecordedRequest TestProxy::LastRequest() const {
  return Last(Requests());
}

std::size_t TestProxy::RequestCount() const {
  return Requests().size();
}

}  // namespace vantrel
