/*
 * Sends one command to the test peer over a new loopback connection per call and returns the
 * answer's fields without the leading "ok". A missing state file, a refused connection, a broken
 * answer or any "error" answer ends the program through Die. PeerRequests turns the peer's flat
 * list of request pairs back into RecordedRequest values.
 */
#include "support/windows/PeerClient.h"

#include <winsock2.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>

namespace vantrel {

namespace {

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "test peer: %s\n", what.c_str());
  std::exit(1);
}

int ControlPort() {
  // Runs once: sockets are started and the state file is read on the first call, so a peer
  // restarted later on another port is not seen.
  static const int port = [] {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
      Die("no sockets");
    int read = 0;
    std::ifstream(PeerDirectory() + "/state") >> read;
    if (read <= 0)
      Die("not running: no state in " + PeerDirectory());
    return read;
  }();
  return port;
}

}  // namespace

const std::string& PeerDirectory() {
  static const std::string directory = VANTREL_TEST_PEER_DIR;
  return directory;
}

PeerFields AskPeer(const PeerFields& command) {
  const int port = ControlPort();
  SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<u_short>(port));
  if (socket == INVALID_SOCKET ||
      ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    Die("no answer on port " + std::to_string(port));
  const std::string bytes = EncodePeerFields(command);
  for (std::size_t sent = 0; sent < bytes.size();) {
    const int n = ::send(socket, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
    if (n <= 0)
      Die("the command was not sent");
    sent += static_cast<std::size_t>(n);
  }
  ::shutdown(socket, SD_SEND);
  // The peer answers and closes; its own reads are bounded, so is this wait.
  DWORD timeoutMs = 30'000;
  ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeoutMs),
               sizeof timeoutMs);
  std::string answer;
  char buffer[65536];
  for (;;) {
    const int n = ::recv(socket, buffer, sizeof buffer, 0);
    if (n < 0)
      Die("the answer broke off");
    if (n == 0)
      break;
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  ::closesocket(socket);
  std::optional<PeerFields> fields = DecodePeerFields(answer);
  if (!fields || fields->empty() || (*fields)[0] != "ok")
    Die(command[0] + ": " + (fields && fields->size() > 1 ? (*fields)[1] : "malformed answer"));
  fields->erase(fields->begin());
  return *fields;
}

std::vector<RecordedRequest> PeerRequests(const std::string& id) {
  const PeerFields answer = AskPeer({"requests", id});
  std::vector<RecordedRequest> requests;
  // Index 0 holds the count N, and each request is a TLS flag and its raw bytes; a lone trailing
  // field is ignored.
  for (std::size_t i = 1; i + 1 < answer.size(); i += 2) {
    RecordedRequest request;
    request.tls = answer[i] == "1";
    request.raw = answer[i + 1];
    const std::size_t headEnd = request.raw.find("\r\n\r\n");
    // Without a blank line the whole request counts as head and the body is empty; the head passed
    // on includes its blank line.
    const std::size_t bodyStart = headEnd == std::string::npos ? request.raw.size() : headEnd + 4;
    ParseRequestHead(std::string_view(request.raw).substr(0, bodyStart), request);
    request.body = request.raw.substr(bodyStart);
    requests.push_back(std::move(request));
  }
  return requests;
}

}  // namespace vantrel
