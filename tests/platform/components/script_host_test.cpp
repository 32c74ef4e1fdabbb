// The engine in a process of its own: a host killed from outside, hosts
// that speak the protocol to harm the program, the sandbox seen from inside
// a locked-down host, and plain JSON that agrees with script at every depth.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/Com.h"
#include "platform/com/ComObject.h"
#include "platform/components/ScriptHost.h"
#include "platform/components/ScriptHostProtocol.h"
#include "script/ScriptJson.h"
#include "support/StackAnswers.h"

using namespace vantrel;

namespace {

class ScriptHostTest : public testing::Test {
 protected:
  ComEntry com;
};

// Children of this process that are script hosts; only those running, not
// waiting, when `busy` (the host of a busy call, never an idle spare).
std::vector<pid_t> Hosts(bool busy) {
  std::vector<pid_t> hosts;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    std::size_t end = line.rfind(')');
    if (end == std::string::npos || line.find("(vantrel-script") == std::string::npos)
      continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(line.c_str() + end + 1, " %c %d", &state, &parent) == 2 && parent == getpid() &&
        state != 'Z' && (!busy || state == 'R'))
      hosts.push_back(std::stoi(name));
  }
  return hosts;
}

// Objects that are made but not used take no engine process; their first
// use does.
TEST_F(ScriptHostTest, AnObjectTakesItsEngineWhenFirstUsed) {
  std::vector<ScriptJson> objects(8);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_LE(Hosts(false).size(), 1u);  // the spare
  for (ScriptJson& json : objects) EXPECT_TRUE(json.Parse("{\"a\":[1]}"));
  for (ScriptJson& json : objects) EXPECT_EQ(json.ToJson(), "{\"a\":[1]}");
  EXPECT_GE(Hosts(false).size(), objects.size());
}

// A host killed from outside mid-call, and one stopped, which never answers:
// the program ends it once the budget and a grace period are over.
TEST_F(ScriptHostTest, LosingTheHostFailsThatCallAndLeavesTheComponentWithout) {
  struct Case {
    int signal;
    int budgetMs;
  };
  for (const Case& c : {Case{SIGKILL, 60000}, Case{SIGSTOP, 2000}}) {
    SCOPED_TRACE(c.signal);
    ComObject other;
    ASSERT_TRUE(other.Create("MSScriptControl.ScriptControl"));
    ASSERT_TRUE(other.Put("Language", Variant::FromText("JavaScript")));
    ComObject engine;
    ASSERT_TRUE(engine.Create("MSScriptControl.ScriptControl"));
    ASSERT_TRUE(engine.Put("Language", Variant::FromText("JavaScript")));
    ASSERT_TRUE(engine.Put("Timeout", Variant(c.budgetMs)));
    ASSERT_EQ(engine.CallText("Eval", {Variant::FromText("var g=7; g")}), "7");

    std::thread killer([signal = c.signal] {
      for (int i = 0; i < 500; ++i) {
        std::vector<pid_t> busy = Hosts(true);
        if (busy.size() == 1) {
          kill(busy[0], signal);
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
    auto start = std::chrono::steady_clock::now();
    Variant result;
    Variant code = Variant::FromText("while(1){}");
    EXPECT_FALSE(engine.Get()->Invoke(u"Eval", DispatchKind::Call, std::span(&code, 1), result));
    killer.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_TRUE(result.IsEmpty());
    // Without its engine the component fails every call; others go on.
    EXPECT_TRUE(engine.Call("Eval", {Variant::FromText("1+1")}).IsEmpty());
    EXPECT_EQ(other.CallText("Eval", {Variant::FromText("1+1")}), "2");
    ComObject fresh;
    ASSERT_TRUE(fresh.Create("MSScriptControl.ScriptControl"));
    ASSERT_TRUE(fresh.Put("Language", Variant::FromText("JavaScript")));
    EXPECT_EQ(fresh.CallText("Eval", {Variant::FromText("typeof g")}), "undefined");
  }
}

std::int64_t PeakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<std::int64_t>(usage.ru_maxrss) * 1024;
}

// A host taken over by an answer: each is lost within the component's one
// budget (1 s asked, plus the grace period once), what it claims to send
// costs the program no memory, and the next component works.
TEST_F(ScriptHostTest, AHostileHostIsLostWithinTheComponentsBudget) {
  constexpr int kBudgetMs = 1000;
  const auto objectBudget = std::chrono::milliseconds(kBudgetMs + kScriptGraceMs);
  struct Case {
    const char* behaviour;
    int mostCallsRun;  // of ten calls, before the host is lost
    bool atOnce;       // lost as soon as it breaks the protocol
  };
  const Case cases[] = {
      // Each call inside its own budget, but together past the object's.
      {"slow:900", 3, false},
      {"huge", 0, true},
      {"claim", 0, false},
      {"garbage", 0, true},
      // A value sent back for code that asked for none.
      {"value", 0, true},
      {"stop", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    ScriptHost::UseProgramForTests(VANTREL_FAKE_SCRIPT_HOST, c.behaviour);
    ComObject engine;
    ASSERT_TRUE(engine.Create("MSScriptControl.ScriptControl"));
    ASSERT_TRUE(engine.Put("Language", Variant::FromText("JavaScript")));
    ASSERT_TRUE(engine.Put("Timeout", Variant(kBudgetMs)));
    const std::int64_t peakBefore = PeakResidentBytes();
    int run = 0;
    bool lost = false;
    std::chrono::steady_clock::duration lostAfter{};
    const auto start = std::chrono::steady_clock::now();
    for (int call = 0; call < 10 && !lost; ++call) {
      Variant result;
      Variant code = Variant::FromText(call % 2 == 0 ? "var a=1" : "a");
      const auto callStart = std::chrono::steady_clock::now();
      if (engine.Get()->Invoke(call % 2 == 0 ? u"AddCode" : u"Eval", DispatchKind::Call,
                               std::span(&code, 1), result)) {
        ++run;
      } else {
        lost = true;
        lostAfter = std::chrono::steady_clock::now() - (c.atOnce ? callStart : start);
      }
    }
    ASSERT_TRUE(lost);
    EXPECT_LE(run, c.mostCallsRun);
    EXPECT_LT(lostAfter, c.atOnce ? std::chrono::milliseconds(500)
                                  : objectBudget + std::chrono::milliseconds(700));
    EXPECT_LT(PeakResidentBytes() - peakBefore, std::int64_t{64} << 20);
    // The host is gone: the component fails at once from now on.
    const auto after = std::chrono::steady_clock::now();
    EXPECT_TRUE(engine.Call("Eval", {Variant::FromText("1")}).IsEmpty());
    EXPECT_LT(std::chrono::steady_clock::now() - after, std::chrono::milliseconds(100));

    ScriptHost::UseProgramForTests({}, {});
    ScriptJson next;
    EXPECT_TRUE(next.Parse("{\"next\":1}"));
    EXPECT_EQ(next.ToJson(), "{\"next\":1}");
  }
}

// Starts the host program in its probe mode as the program starts a serving
// one (its socket on 3, /dev/null on 0 to 2, no environment), with targets
// outside it, and returns its report.
std::string ProbeHost(const std::vector<std::string>& targets) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
    return {};
  std::string program = VANTREL_SCRIPT_HOST_PROGRAM;
  std::string parent = std::to_string(getpid());
  std::string mode = "--probe";
  std::vector<char*> argv = {program.data(), parent.data(), mode.data()};
  std::vector<std::string> copies = targets;
  for (std::string& target : copies) argv.push_back(target.data());
  argv.push_back(nullptr);
  char* environment[] = {nullptr};
  // Only calls safe in the child of a process with threads, up to execve.
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    if (dup2(ends[1], 3) < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0)
      _exit(127);
    close_range(4, ~0u, 0);
    execve(program.c_str(), argv.data(), environment);
    _exit(127);
  }
  close(ends[1]);
  std::string report;
  if (pid > 0) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    if (!ReadScriptFrame(ends[0], report, deadline))
      report.clear();
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  close(ends[0]);
  return report;
}

// The value of "name: " in a report, up to the end of its line.
std::string Row(const std::string& report, const std::string& name) {
  std::size_t at = report.find("\n" + name + ": ");
  if (report.rfind(name + ": ", 0) == 0)
    at = 0;
  else if (at != std::string::npos)
    at += 1;
  else
    return "(missing)";
  std::size_t from = at + name.size() + 2;
  return report.substr(from, report.find('\n', from) - from);
}

std::string StatusField(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0)
      return line.substr(field.size() + 1);
  }
  return {};
}

// What a script engine taken over would try from inside a serving host,
// after its lock-down: every call is refused, and nothing outside changed.
TEST_F(ScriptHostTest, LockedDownHostReachesNothingOutside) {
  char scratch[] = "/tmp/vantrel-sandbox-XXXXXX";
  ASSERT_NE(mkdtemp(scratch), nullptr);
  const std::string dir = scratch;
  const std::string file = dir + "/secret";
  std::ofstream(file) << "secret";
  chmod(file.c_str(), 0600);
  const std::string socketPath = dir + "/listening";
  int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  // A serving spare host: the next answer's.
  std::unique_ptr<ScriptHost> sibling = ScriptHost::Take();
  ASSERT_NE(sibling, nullptr);

  // A tracer of our own (a debugger) is no sign of the host.
  const std::string tracers[] = {StatusField(getpid(), "TracerPid"),
                                 StatusField(sibling->Pid(), "TracerPid")};
  const std::string report = ProbeHost({"sibling=" + std::to_string(sibling->Pid()),
                                        "socket=" + socketPath, "file=" + file, "dir=" + dir});
  ASSERT_FALSE(report.empty());
  // Each layer is named; namespaces may be refused by the system, and
  // sanitizer builds go without the memory cap, which the report says.
  EXPECT_EQ(
      Row(report, "seccomp").rfind("allowlist, all else EPERM, another architecture killed", 0),
      0u);
  EXPECT_EQ(Row(report, "dumpable"), "no (no tracing, no /proc/PID/mem)");
  EXPECT_EQ(Row(report, "capabilities"), "none");
  EXPECT_EQ(Row(report, "executable memory"), "none made since start (engine interpreter-only)");
  for (const char* layer : {"namespaces", "landlock", "memory cap"})
    EXPECT_NE(Row(report, layer), "(missing)") << layer;
  const char* calls[] = {
      "ptrace attach parent",
      "ptrace attach sibling",
      "ptrace seize parent",
      "process_vm_writev parent",
      "process_vm_readv parent",
      "open /proc/PARENT/mem",
      "kill parent SIGSTOP",
      "kill sibling SIGSTOP",
      "kill process group",
      "tgkill parent",
      "pidfd_open parent",
      "prlimit64 parent",
      "io_uring_setup",
      "socket unix",
      "socket inet",
      "socket inet6",
      "socketpair",
      "connect listening unix socket",
      "read file",
      "openat2 file",
      "truncate file",
      "chmod file",
      "stat file",
      "rename file",
      "unlink file",
      "create file",
      "mkdir",
      "symlink",
      "read /etc/passwd",
      "chdir /",
      "fork",
      "clone without CLONE_THREAD",
      "execve",
      "unshare user",
      "setns",
      "mount",
      "setrlimit raise",
      "setrlimit other",
      "mmap RWX",
      "mprotect to executable",
      "memfd_create",
      "personality",
      "userfaultfd",
      "keyctl",
      "add_key",
      "bpf",
      "perf_event_open",
  };
  for (const char* call : calls)
    EXPECT_EQ(Row(report, call).rfind("refused (", 0), 0u) << call << "\n" << report;

  // Nothing outside changed.
  std::string text;
  std::getline(std::ifstream(file), text);
  EXPECT_EQ(text, "secret");
  struct stat status {};
  ASSERT_EQ(stat(file.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  for (const char* name : {"created", "made", "link", "secret.moved"})
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir + "/" + name)))
        << name;
  EXPECT_LT(accept(listener, nullptr, nullptr), 0);
  EXPECT_EQ(errno, EAGAIN);
  const pid_t others[] = {getpid(), sibling->Pid()};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(StatusField(others[i], "TracerPid"), tracers[i]) << others[i];
    EXPECT_EQ(StatusField(others[i], "State").find("stopped"), std::string::npos) << others[i];
  }
  Variant value;
  ScriptRequest request{true, 5000, u"6*7"};
  EXPECT_EQ(sibling->Run(request, value), ScriptHost::Outcome::Ran);
  EXPECT_EQ(value.ToNumber(), 42);
  close(listener);
  std::filesystem::remove_all(dir);

  // The program's own probe start: no targets, the same refusals.
  const std::string own = ProbeScriptHostSandbox();
  for (const char* call : {"ptrace attach parent", "socket unix", "read /etc/passwd", "fork"})
    EXPECT_EQ(Row(own, call).rfind("refused (", 0), 0u) << call << "\n" << own;
}

// JSON.parse refuses lists nested deeper than a script literal may be: such
// texts go the script path, so the answer does not depend on the path.
TEST_F(ScriptHostTest, PlainJsonAndScriptAgreeAtEveryDepth) {
  ScriptJson json;
  for (int depth : {1000, 1024, 1025, 1200, 1360, 1500, 3000}) {
    SCOPED_TRACE(depth);
    const std::string plain = RepeatText("[", depth) + "1" + RepeatText("]", depth);
    const bool parsed = json.Parse(plain);
    const std::string document = json.ToJson();
    // The same list, but not plain JSON: it can only go the script path.
    EXPECT_EQ(json.Parse("(" + plain + ")"), parsed);
    EXPECT_EQ(json.ToJson(), document);
    if (depth <= 1200) {
      EXPECT_TRUE(parsed);
      EXPECT_EQ(document, plain);
    }
  }
}

}  // namespace
