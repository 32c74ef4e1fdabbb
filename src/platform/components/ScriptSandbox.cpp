/*
 * Confines the script host on Linux with a syscall filter and a data-size limit, and reports from
 * inside what that confinement lets through. EnterScriptSandbox ties the process to its parent
 * through a death signal, then loads a filter that allows every call except a listed few, which
 * get EPERM or ENOSYS. CapScriptMemory reads the current data size from /proc/self/status and sets
 * the RLIMIT_DATA soft limit above it, leaving the hard limit unlimited. ProbeScriptSandbox lists
 * the open descriptors and the environment's size, then tries sockets, fork, exec and opens, one
 * report line each.
 */
#include "platform/components/ScriptSandbox.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>

// The process's environment block, whose entries ProbeScriptSandbox counts.
extern char** environ;

namespace vantrel {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// In AddressSanitizer or ThreadSanitizer builds CapScriptMemory returns before setting any limit.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Room for the engine's own bookkeeping above what a run may use.
constexpr std::int64_t kDataMargin = std::int64_t{256} << 20;

bool InstallFilter() {
  scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
  if (filter == nullptr)
    return false;
  const std::uint32_t refuse = SCMP_ACT_ERRNO(EPERM);
  bool ok = true;
  // Once any rule fails to add, ok stays false and later adds are skipped; seccomp_load is then
  // skipped too, but the context is still released.
  auto rule = [&](std::uint32_t action, int call, unsigned count, const scmp_arg_cmp* args) {
    ok = ok && seccomp_rule_add_array(filter, action, call, count, args) == 0;
  };
  // Network: only a local socket, as the host's own is.
  scmp_arg_cmp notLocal = SCMP_A0(SCMP_CMP_NE, AF_UNIX);
  // The domain is socket's first argument, so AF_INET, AF_INET6 and every other family but AF_UNIX
  // get EPERM; socketpair has no rule and stays allowed.
  rule(refuse, SCMP_SYS(socket), 1, &notLocal);
  // New processes and programs. A thread shares the process, so clone with
  // CLONE_THREAD stays; clone3 hides its flags from the filter and fails as
  // missing, which makes the C library fall back to clone.
  scmp_arg_cmp noThread = SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0);
  // Mask CLONE_THREAD with value 0 matches a clone whose flags lack CLONE_THREAD, that is a new
  // process; a thread's clone falls through to the default allow.
  rule(refuse, SCMP_SYS(clone), 1, &noThread);
  rule(SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0, nullptr);
  for (int call : {SCMP_SYS(fork), SCMP_SYS(vfork), SCMP_SYS(execve), SCMP_SYS(execveat)})
    rule(refuse, call, 0, nullptr);
  // Files for writing, created or truncated. openat2 passes its flags in
  // memory the filter cannot read.
  rule(refuse, SCMP_SYS(creat), 0, nullptr);
  rule(SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(openat2), 0, nullptr);
  // The flags are argument 1 of open and argument 2 of openat. The four rules per call act as an
  // OR. O_ACCMODE isolates the access bits, so O_WRONLY and O_RDWR match exactly while O_RDONLY,
  // being 0, matches neither.
  for (auto [call, flags] : {std::pair{SCMP_SYS(open), 1u}, std::pair{SCMP_SYS(openat), 2u}}) {
    for (auto [mask, value] : {std::pair{O_ACCMODE, O_WRONLY}, std::pair{O_ACCMODE, O_RDWR},
                               std::pair{O_CREAT, O_CREAT}, std::pair{O_TRUNC, O_TRUNC}}) {
      scmp_arg_cmp writing = {flags, SCMP_CMP_MASKED_EQ, static_cast<scmp_datum_t>(mask),
                              static_cast<scmp_datum_t>(value)};
      rule(refuse, call, 1, &writing);
    }
  }
  // Releasing the context after a load leaves the loaded filter in force.
  ok = ok && seccomp_load(filter) == 0;
  seccomp_release(filter);
  return ok;
}

// Any non-negative result is "ok"; otherwise errno names EPERM or ENOSYS, else its description. It
// must run right after the call, before anything else sets errno.
std::string Outcome(int result) {
  if (result >= 0)
    return "ok";
  const char* name = strerrordesc_np(errno);
  return errno == EPERM ? "EPERM" : errno == ENOSYS ? "ENOSYS" : name ? name : "error";
}

}  // namespace

// The death signal is set before the parent check, so a parent that dies after the check still
// kills this process; one that died before makes getppid differ from parent.
bool EnterScriptSandbox(pid_t parent) {
  // The parent may have gone between starting this process and this line.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
    return false;
  return InstallFilter();
}

// Example: VmData of 102400 kB gives data = 100 MiB; with growth of 64 MiB and the 256 MiB margin
// the soft limit becomes 420 MiB. The hard limit stays RLIM_INFINITY, so a later call can raise it
// again. Failure to read or to set is ignored.
void CapScriptMemory(std::int64_t growth) {
  if (kSanitized)
    return;
  std::ifstream status("/proc/self/status");
  std::string line;
  std::int64_t data = -1;
  // A line reads like "VmData:    102400 kB"; stoll skips the blanks and stops at " kB".
  while (std::getline(status, line)) {
    if (line.rfind("VmData:", 0) == 0)
      data = std::stoll(line.substr(7)) * 1024;
  }
  if (data < 0)
    return;
  rlim_t cap = static_cast<rlim_t>(data + growth + kDataMargin);
  rlimit limit{cap, RLIM_INFINITY};
  setrlimit(RLIMIT_DATA, &limit);
}

std::string ProbeScriptSandbox() {
  std::string report;
  // What the process holds: its descriptors and environment.
  report += "descriptors:";
  // The stream's own descriptor and the "." and ".." entries are skipped, so only descriptors held
  // before the probe are listed.
  if (DIR* dir = opendir("/proc/self/fd")) {
    int own = dirfd(dir);
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == own)
        continue;
      // readlink does not add a terminator; size bounds the copy, and one byte is kept spare.
      char target[256] = {};
      std::string link = std::string("/proc/self/fd/") + entry->d_name;
      ssize_t size = readlink(link.c_str(), target, sizeof target - 1);
      report += std::string(" ") + entry->d_name + "=" +
                (size > 0 ? std::string(target, static_cast<std::size_t>(size)) : "?");
    }
    closedir(dir);
  }
  int variables = 0;
  for (char** at = environ; at != nullptr && *at != nullptr; ++at) ++variables;
  report += "\nenvironment: " + std::to_string(variables) + "\n";

  int inet = socket(AF_INET, SOCK_STREAM, 0);
  report += "socket inet: " + Outcome(inet) + "\n";
  int inet6 = socket(AF_INET6, SOCK_DGRAM, 0);
  report += "socket inet6: " + Outcome(inet6) + "\n";
  int local = socket(AF_UNIX, SOCK_STREAM, 0);
  report += "socket local: " + Outcome(local) + "\n";
  for (int fd : {inet, inet6, local}) {
    if (fd >= 0)
      close(fd);
  }

  // A child that does get made exits at once and is reaped, so no process is left behind.
  pid_t child = fork();
  if (child == 0)
    _exit(0);
  if (child > 0)
    waitpid(child, nullptr, 0);
  report += "fork: " + Outcome(child) + "\n";
  char* const argv[] = {const_cast<char*>("/bin/true"), nullptr};
  char* const envp[] = {nullptr};
  // When execve is refused it returns -1; if it ran, this process would become /bin/true and no
  // report would be returned.
  report += "exec: " + Outcome(execve(argv[0], argv, envp)) + "\n";

  // This open matches three of the filter's rules; the file is removed only if it was made.
  const char* scratch = "/tmp/vantrel-sandbox-probe";
  int written = open(scratch, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  report += "open for writing: " + Outcome(written) + "\n";
  // O_RDWR on /dev/null tests the access-mode rule alone, creating nothing.
  int appended = open("/dev/null", O_RDWR);
  report += "open for reading and writing: " + Outcome(appended) + "\n";
  // A read-only open matches no rule, so "ok" is the expected line.
  int read = open("/proc/self/status", O_RDONLY);
  report += "open for reading: " + Outcome(read) + "\n";
  for (int fd : {written, appended, read}) {
    if (fd >= 0)
      close(fd);
  }
  if (written >= 0)
    unlink(scratch);
  return report;
}

}  // namespace vantrel
