// Starting and ending a script host on Linux: posix_spawn of the host program
// with one end of a socket pair on its descriptor 3.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <vector>

#include "platform/components/ScriptHost.h"
#include "platform/components/ScriptHostLauncher.h"

namespace vantrel {

std::string ScriptHostPath() {
  constexpr const char* kHostName = "vantrel-script-host";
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
  int error;
  {
    std::lock_guard creating(ScriptHostLauncher::Creating());
    error = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environment);
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(theirs);
  if (error != 0) {
    close(ends[0]);
    return nullptr;
  }
  std::unique_ptr<ScriptHost> host(new ScriptHost(ScriptProcess{pid}, ends[0]));
  // A spare is handed over only once its engine is ready, so that taking
  // it costs nothing of the start.
  std::string ready;
  if (spare && !ReadScriptFrame(host->channel_, ready,
                                std::chrono::steady_clock::now() + kScriptHostStartLimit, 0))
    return nullptr;
  return host;
}

int ScriptHost::Pid() const {
  return process_.pid > 0 ? process_.pid : 0;
}

bool ScriptHost::Alive() {
  if (process_.pid <= 0)
    return false;
  if (waitpid(process_.pid, nullptr, WNOHANG) == 0)
    return true;
  process_.pid = -1;  // reaped, or not ours to wait for
  End();
  return false;
}

void ScriptHost::End() {
  if (channel_ >= 0)
    close(channel_);
  channel_ = kNoScriptChannel;
  if (process_.pid > 0) {
    const pid_t pid = process_.pid;
    kill(pid, SIGKILL);
    // The kernel's tearing down of its memory is no caller's wait.
    ScriptHostLauncher::Instance().Later([pid] {
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    });
  }
  process_.pid = -1;
}

// The host caps its own memory, and the program's deadline holds its time.
void ScriptHost::LimitCall(const ScriptCallSize&) {}

}  // namespace vantrel
