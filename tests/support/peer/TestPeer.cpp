// The test peer: the loopback servers of the Windows test programs, run
// natively and driven over a control port (PeerProtocol.h).
//
//   vantrel-test-peer start DIR   starts the peer in the background; returns
//                                 once DIR/state holds its control port,
//                                 DIR/ca.pem the CAs of its HTTPS servers and
//                                 DIR/demo the demo courier service's two
//                                 hosts (detection, then trace, by name)
//   vantrel-test-peer stop DIR    ends it
//
// The peer ends by itself after an hour without a command.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "app/demo/DemoService.h"
#include "support/TestPki.h"
#include "support/TestProxy.h"
#include "support/TestServer.h"
#include "support/peer/PeerProtocol.h"

using namespace vantrel;
namespace fs = std::filesystem;

namespace {

// Runs the loopback servers and proxies as one background process that answers one command per
// connection on a loopback control port. Start forks that process, which writes the demo hosts and
// the CAs into the folder, then the control port into the state file. Start returns once the state
// file exists. Each accepted connection is read to its end, decoded, handed to Peer::Handle and
// answered before the next connection is accepted, so a slow client holds up all others for at
// most kReadLimitMs. Stop sends "quit" to the port in the state file, and the peer removes that
// file as it ends.
constexpr int kIdleLimitMs = 3600 * 1000;
// One deadline for the whole command, not for each read.
constexpr int kReadLimitMs = 10'000;

// Servers and proxies draw their ids from one counter, so an id names at most one of them and the
// lookups by id cannot both succeed.
class Peer {
 public:
  // The answer to one command; `quit` becomes true on "quit".
  PeerFields Handle(const PeerFields& command, bool& quit) {
    // An empty command gets an empty name, which ends at "unknown command".
    const std::string& name = command.empty() ? std::string() : command[0];
    if (name == "server" && (command.size() == 2 || command.size() == 3)) {
      std::optional<TestCertKind> kind;
      if (!CertKind(command[1], kind))
        return {"error", "unknown server kind " + command[1]};
      // A third field other than "v6" is accepted and gives an IPv4 server.
      const bool v6 = command.size() == 3 && command[2] == "v6";
      if (v6 && !CanBindIpv6Loopback())
        return {"error", "no IPv6 loopback"};
      auto server = std::make_unique<TestServer>(kind, v6 ? Loopback::V6 : Loopback::V4);
      const int port = server->Port();
      // Ids start at 1, so id 0 never names anything.
      servers_[++lastId_] = std::move(server);
      return {"ok", std::to_string(lastId_), std::to_string(port)};
    }
    if (name == "proxy" && command.size() == 1) {
      auto proxy = std::make_unique<TestProxy>();
      const int port = proxy->Port();
      proxies_[++lastId_] = std::move(proxy);
      return {"ok", std::to_string(lastId_), std::to_string(port)};
    }
    if (name == "ipv6") {
      return {"ok", CanBindIpv6Loopback() ? "1" : "0"};
    }
    if (name == "quit") {
      quit = true;
      return {"ok"};
    }
    if (command.size() < 2)
      return {"error", "unknown command " + name};
    // A non-numeric id becomes 0 through atoi and so is answered "no server".
    const int id = std::atoi(command[1].c_str());
    TestServer* server = servers_.count(id) ? servers_[id].get() : nullptr;
    TestProxy* proxy = proxies_.count(id) ? proxies_[id].get() : nullptr;
    if (server == nullptr && proxy == nullptr)
      return {"error", "no server " + command[1]};
    // A credentials command for a server, or with a wrong field count, falls through the later
    // checks to "unknown command".
    if (name == "credentials" && proxy != nullptr && command.size() == 4) {
      proxy->RequireCredentials(command[2], command[3]);
      return {"ok"};
    }
    if (name == "reply" && server != nullptr) {
      Reply reply;
      if (!ReplyFromFields(command, 2, reply))
        return {"error", "malformed reply"};
      server->SetReply(std::move(reply));
      return {"ok"};
    }
    // The size check guarantees the target field exists before ReplyFromFields checks the fields
    // after it.
    if (name == "reply-for" && server != nullptr && command.size() >= 3) {
      Reply reply;
      if (!ReplyFromFields(command, 3, reply))
        return {"error", "malformed reply"};
      server->SetReplyFor(command[2], std::move(reply));
      return {"ok"};
    }
    if (name == "requests") {
      const std::vector<RecordedRequest> requests =
          server != nullptr ? server->Requests() : proxy->Requests();
      PeerFields answer{"ok", std::to_string(requests.size())};
      for (const RecordedRequest& request : requests) {
        answer.push_back(request.tls ? "1" : "0");
        answer.push_back(request.raw);
      }
      return answer;
    }
    if (name == "connections" && server != nullptr) {
      return {"ok", std::to_string(server->ConnectionCount())};
    }
    // Erasing the owning pointer destroys the server or proxy; the id is never handed out again.
    if (name == "close") {
      servers_.erase(id);
      proxies_.erase(id);
      return {"ok"};
    }
    return {"error", "unknown command " + name};
  }

 private:
  // "plain" is a known name whose kind is empty, so the caller's found/empty distinction matters.
  static bool CertKind(const std::string& name, std::optional<TestCertKind>& kind) {
    static const std::map<std::string, std::optional<TestCertKind>> kKinds = {
        {"plain", std::nullopt},
        {"good", TestCertKind::Good},
        {"wrong-host", TestCertKind::WrongHost},
        {"expired", TestCertKind::Expired},
        {"untrusted", TestCertKind::Untrusted},
    };
    const auto found = kKinds.find(name);
    if (found == kKinds.end())
      return false;
    kind = found->second;
    return true;
  }

  int lastId_ = 0;
  std::map<int, std::unique_ptr<TestServer>> servers_;
  std::map<int, std::unique_ptr<TestProxy>> proxies_;
};

// The whole command a client sent before it shut its side down.
std::optional<std::string> ReadCommand(int fd) {
  // Commands have no length prefix, so the client's half-close is the only end marker. A timeout,
  // poll failure or receive error gives nothing, and the caller answers "malformed command".
  std::string bytes;
  char buffer[65536];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadLimitMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd waiting{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&waiting, 1, static_cast<int>(left.count())) <= 0)
      return std::nullopt;
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got < 0)
      return std::nullopt;
    if (got == 0)
      return bytes;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

void SendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL keeps a client that already left from ending the peer; a failed send just drops
    // the rest of the answer.
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0)
      return;
    sent += static_cast<std::size_t>(n);
  }
}

// Binding port 0 lets the system choose a free port, which getsockname then reads back. Gives -1
// if any step fails.
int ListenOnLoopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(fd, 16) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size))
    return -1;
  port = ntohs(address.sin_port);
  return fd;
}

int Serve(const fs::path& dir) {
  // Ignored for the whole process, since any of its sockets may write to a peer that has gone.
  std::signal(SIGPIPE, SIG_IGN);
  // The demo courier service, for comparing whole queries across systems.
  // Its trace service is named localhost, as HTTPS servers under Wine must be.
  DemoService demo;
  if (!demo.Start()) {
    std::fprintf(stderr, "vantrel-test-peer: the demo service did not start\n");
    return 1;
  }
  const std::string traceHost = demo.TraceHost();
  std::ofstream(dir / "demo") << demo.DetectionHost() << "\nlocalhost"
                              << traceHost.substr(traceHost.rfind(':')) << "\n";
  // The test CA file's contents first, then the demo service's CA, in one file.
  std::ofstream(dir / "ca.pem", std::ios::binary)
      << std::ifstream(TestCaPemPath(), std::ios::binary).rdbuf() << demo.CaPem();
  int port = 0;
  const int listener = ListenOnLoopback(port);
  if (listener < 0) {
    std::perror("vantrel-test-peer: listen");
    return 1;
  }
  // Written whole, then renamed: a reader never sees half a state file.
  std::ofstream(dir / "state.new") << port << "\n";
  fs::rename(dir / "state.new", dir / "state");

  Peer peer;
  bool quit = false;
  // Ends on "quit", on an hour without a connection, or on a poll error.
  while (!quit) {
    pollfd waiting{listener, POLLIN, 0};
    if (::poll(&waiting, 1, kIdleLimitMs) <= 0)
      break;
    const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0)
      continue;
    const std::optional<std::string> bytes = ReadCommand(client);
    // A failed read and a failed decode both get the same "malformed command" answer.
    const std::optional<PeerFields> command = bytes ? DecodePeerFields(*bytes) : std::nullopt;
    const PeerFields answer =
        command ? peer.Handle(*command, quit) : PeerFields{"error", "malformed command"};
    SendAll(client, EncodePeerFields(answer));
    ::close(client);
  }
  ::close(listener);
  // A later Stop or client then finds no port instead of a dead one.
  fs::remove(dir / "state");
  return 0;
}

int Start(const fs::path& dir) {
  fs::create_directories(dir);
  // Removed first so the wait below cannot mistake an older peer's state for this one.
  fs::remove(dir / "state");
  const pid_t child = ::fork();
  if (child < 0) {
    std::perror("vantrel-test-peer: fork");
    return 1;
  }
  if (child == 0) {
    // Away from the test driver's session and output, which wait for their
    // processes to end.
    ::setsid();
    std::freopen((dir / "peer.log").c_str(), "w", stdout);
    std::freopen((dir / "peer.log").c_str(), "a", stderr);
    std::freopen("/dev/null", "r", stdin);
    // _Exit ends the child with Serve's result without running the parent's exit handlers.
    std::_Exit(Serve(dir));
  }
  // Waits at most 300 × 100 ms, 30 s, and gives up early if the child has already ended.
  for (int waited = 0; waited < 300; ++waited) {
    if (fs::exists(dir / "state")) {
      std::printf("vantrel-test-peer: running, pid %d\n", static_cast<int>(child));
      return 0;
    }
    int status = 0;
    if (::waitpid(child, &status, WNOHANG) == child)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::fprintf(stderr, "vantrel-test-peer: did not start (see %s)\n", (dir / "peer.log").c_str());
  return 1;
}

int Stop(const fs::path& dir) {
  int port = 0;
  // A missing or unreadable state file leaves port at 0.
  std::ifstream(dir / "state") >> port;
  if (port <= 0) {
    std::fprintf(stderr, "vantrel-test-peer: no peer running in %s\n", dir.c_str());
    return 1;
  }
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    std::fprintf(stderr, "vantrel-test-peer: the peer on port %d is gone\n", port);
    // A state file whose port refuses connections is removed so it is not found again.
    fs::remove(dir / "state");
    return 1;
  }
  SendAll(fd, EncodePeerFields({"quit"}));
  ::shutdown(fd, SHUT_WR);
  const std::optional<std::string> answer = ReadCommand(fd);
  ::close(fd);
  // Looks for "ok" in the raw encoded answer, for example "2\nok".
  return answer && answer->find("ok") != std::string::npos ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Any count of arguments other than two gives the usage message.
  const std::string action = argc == 3 ? argv[1] : "";
  if (action == "start")
    return Start(argv[2]);
  if (action == "stop")
    return Stop(argv[2]);
  std::fprintf(stderr, "usage: vantrel-test-peer start|stop DIR\n");
  return 2;
}
