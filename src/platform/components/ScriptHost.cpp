#include "platform/components/ScriptHost.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vantrel {

namespace {

constexpr const char* kHostName = "vantrel-script-host";
// One is enough: a JSON object now uses one host, and one query one object.
constexpr std::size_t kSpares = 1;
// The longest a new host may take to make its engine.
constexpr auto kStartLimit = std::chrono::seconds(30);

std::string HostPath() {
  char self[4096];
  ssize_t size = readlink("/proc/self/exe", self, sizeof self - 1);
  if (size > 0) {
    std::string path(self, static_cast<std::size_t>(size));
    path = path.substr(0, path.rfind('/') + 1) + kHostName;
    if (access(path.c_str(), X_OK) == 0)
      return path;
  }
#ifdef VANTREL_SCRIPT_HOST_IN_BUILD
  return VANTREL_SCRIPT_HOST_IN_BUILD;
#else
  return {};
#endif
}

}  // namespace

// Starts hosts from one thread that lives as long as the program: a host's
// parent-death signal follows the thread that started it.
class ScriptHostLauncher {
 public:
  static ScriptHostLauncher& Instance() {
    // Never destroyed: its thread runs until the program ends.
    static ScriptHostLauncher* launcher = new ScriptHostLauncher;
    return *launcher;
  }

  bool Available() {
    std::lock_guard lock(mutex);
    return !program.empty();
  }

  std::unique_ptr<ScriptHost> Take() {
    std::unique_lock lock(mutex);
    ++waiting;
    // Wakes the launcher only when what it looks at changed: waiters that
    // woke each other before each wait would spin on the lock.
    bool tell = true;
    for (;;) {
      // A spare found dead is reaped already: dropping it needs no lock.
      if (std::erase_if(spares,
                        [](const std::unique_ptr<ScriptHost>& host) { return !host->Alive(); }) > 0)
        tell = true;
      if (!spares.empty()) {
        std::unique_ptr<ScriptHost> taken = std::move(spares.front());
        spares.pop_front();
        --waiting;
        taken->holdsRefill_ = true;
        ++holds;
        changed.notify_all();
        return taken;
      }
      if (failed) {
        failed = false;
        --waiting;
        changed.notify_all();
        return nullptr;
      }
      if (tell)
        changed.notify_all();
      tell = false;
      changed.wait(lock);
    }
  }

  // A taken spare's set-up is over: spares may be started again.
  void Release() {
    std::lock_guard lock(mutex);
    --holds;
    changed.notify_all();
  }

  // Waits for an ended host on the launcher's thread: the kernel's tearing
  // down of its memory is no caller's wait.
  void Reap(pid_t pid) {
    std::lock_guard lock(mutex);
    errands.push_back([pid] {
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    });
    changed.notify_all();
  }

  // Starts a host in `mode` on the launcher's thread and waits for it.
  std::unique_ptr<ScriptHost> StartOnLauncher(const char* mode) {
    std::unique_lock lock(mutex);
    std::unique_ptr<ScriptHost> started;
    bool done = false;
    errands.push_back([&] {
      std::unique_ptr<ScriptHost> host = ScriptHost::Start(HostPath(), mode, false);
      std::lock_guard hold(mutex);
      started = std::move(host);
      done = true;
    });
    changed.notify_all();
    changed.wait(lock, [&] { return done; });
    return started;
  }

  void UseProgram(const std::string& path, const std::string& argument) {
    std::deque<std::unique_ptr<ScriptHost>> dropped;
    {
      std::lock_guard lock(mutex);
      program = path.empty() ? HostPath() : path;
      programArgument = argument;
      ++generation;
      failed = false;
      dropped.swap(spares);
      changed.notify_all();
    }
  }

 private:
  ScriptHostLauncher() : program(HostPath()) {
    std::thread([this] { Loop(); }).detach();
  }

  void Loop() {
    std::unique_lock lock(mutex);
    for (;;) {
      if (!errands.empty()) {
        auto errand = std::move(errands.front());
        errands.pop_front();
        lock.unlock();
        errand();
        lock.lock();
        changed.notify_all();
        continue;
      }
      if (spares.size() < kSpares && !failed && (holds == 0 || waiting > 0)) {
        const std::string path = program;
        const std::string argument = programArgument;
        const int startedIn = generation;
        lock.unlock();
        std::unique_ptr<ScriptHost> host =
            ScriptHost::Start(path, argument.empty() ? nullptr : argument.c_str(), true);
        lock.lock();
        if (startedIn != generation) {
          lock.unlock();
          host.reset();
          lock.lock();
          continue;
        }
        failed = host == nullptr;
        if (host != nullptr)
          spares.push_back(std::move(host));
        changed.notify_all();
        continue;
      }
      changed.wait(lock);
    }
  }

  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::unique_ptr<ScriptHost>> spares;
  bool failed = false;  // the last start failed; the next Take reports it
  int waiting = 0;      // callers of Take waiting for a spare
  int holds = 0;        // taken spares whose first call has not run yet
  std::string program;
  std::string programArgument;
  int generation = 0;  // changes with the program; older starts are dropped
  std::deque<std::function<void()>> errands;
};

std::unique_ptr<ScriptHost> ScriptHost::Take() {
  return ScriptHostLauncher::Instance().Take();
}

bool ScriptHost::Available() {
  return ScriptHostLauncher::Instance().Available();
}

void ScriptHost::UseProgramForTests(const std::string& program, const std::string& argument) {
  ScriptHostLauncher::Instance().UseProgram(program, argument);
}

std::unique_ptr<ScriptHost> ScriptHost::Start(const std::string& path, const char* argument,
                                              bool spare) {
  if (path.empty())
    return nullptr;
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
    return nullptr;
  // Above 3, so that moving it to 3 in the host is a real copy, which drops
  // close-on-exec.
  int theirs = fcntl(ends[1], F_DUPFD_CLOEXEC, 10);
  close(ends[1]);
  if (theirs < 0) {
    close(ends[0]);
    return nullptr;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_adddup2(&actions, theirs, 3);
  posix_spawn_file_actions_addclosefrom_np(&actions, 4);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::string parent = std::to_string(getpid());
  std::vector<char*> argv = {const_cast<char*>(path.c_str()), parent.data()};
  if (argument != nullptr)
    argv.push_back(const_cast<char*>(argument));
  argv.push_back(nullptr);
  // Nothing of ours reaches the host but one malloc setting: huge pages
  // spare a large answer most of its page faults. The host clears it.
  char tunables[] = "GLIBC_TUNABLES=glibc.malloc.hugetlb=1";
  char* environment[] = {tunables, nullptr};
  pid_t pid = -1;
  int error = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environment);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(theirs);
  if (error != 0) {
    close(ends[0]);
    return nullptr;
  }
  std::unique_ptr<ScriptHost> host(new ScriptHost(pid, ends[0]));
  // A spare is handed over only once its engine is ready, so that taking
  // it costs nothing of the start.
  std::string ready;
  if (spare &&
      !ReadScriptFrame(host->fd_, ready, std::chrono::steady_clock::now() + kStartLimit, 0))
    return nullptr;
  return host;
}

ScriptHost::~ScriptHost() {
  SetUpDone();
  End();
}

void ScriptHost::SetUpDone() {
  if (holdsRefill_)
    ScriptHostLauncher::Instance().Release();
  holdsRefill_ = false;
}

bool ScriptHost::Alive() {
  if (pid_ <= 0)
    return false;
  if (waitpid(pid_, nullptr, WNOHANG) == 0)
    return true;
  pid_ = -1;  // reaped, or not ours to wait for
  End();
  return false;
}

void ScriptHost::End() {
  if (fd_ >= 0)
    close(fd_);
  fd_ = -1;
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    ScriptHostLauncher::Instance().Reap(pid_);
  }
  pid_ = -1;
}

ScriptHost::Outcome ScriptHost::Run(const ScriptRequest& request, Variant& result) {
  result = Variant();
  if (fd_ < 0)
    return Outcome::Lost;
  const auto start = std::chrono::steady_clock::now();
  const std::chrono::milliseconds allowed = limits_.Admit(request);
  const ScriptDeadline deadline = start + allowed;
  std::string reply;
  bool ok = false;
  const bool kept = allowed.count() > 0 &&
                    WriteScriptFrame(fd_, EncodeScriptRequest(request), deadline) &&
                    ReadScriptFrame(fd_, reply, deadline, limits_.ReplyBound(request)) &&
                    DecodeScriptReplyTo(request, reply, ok, result);
  limits_.Spend(std::chrono::steady_clock::now() - start);
  SetUpDone();
  if (!kept) {
    End();
    result = Variant();
    return Outcome::Lost;
  }
  return ok ? Outcome::Ran : Outcome::Failed;
}

std::string ProbeScriptHostSandbox() {
  std::unique_ptr<ScriptHost> host = ScriptHostLauncher::Instance().StartOnLauncher("--probe");
  if (host == nullptr)
    return {};
  std::string report;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  if (!ReadScriptFrame(host->fd_, report, deadline))
    return {};
  return report;
}

}  // namespace vantrel
