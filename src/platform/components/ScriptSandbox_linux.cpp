#include "platform/components/ScriptSandbox_linux.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "platform/components/ScriptControl.h"

namespace vantrel {

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Room for the engine's own bookkeeping above what a run may use.
constexpr std::int64_t kDataMargin = std::int64_t{256} << 20;

int statmFd = -1;
bool noExecutableMemory = false;
rlim_t hardCap = RLIM_INFINITY;

std::string& Layers() {
  static std::string& layers = *new std::string;
  return layers;
}

void Note(const std::string& layer, const std::string& state) {
  Layers() += layer + ": " + state + "\n";
}

std::string ErrnoName(int error) {
  const char* name = strerrorname_np(error);
  return name != nullptr ? name : std::to_string(error);
}

bool WriteWhole(const char* path, const std::string& text) {
  int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return ok;
}

// A new user namespace is refused to a process with more than one thread,
// and where the system allows none: the other layers then stand alone.
void EnterNamespaces() {
  uid_t uid = getuid();
  gid_t gid = getgid();
  if (unshare(CLONE_NEWUSER | CLONE_NEWNET | CLONE_NEWIPC | CLONE_NEWNS) != 0) {
    Note("namespaces", "refused (" + ErrnoName(errno) + "); the layers below hold alone");
    return;
  }
  std::string state = "user, network, IPC, mount";
  if (!WriteWhole("/proc/self/setgroups", "deny") ||
      !WriteWhole("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
      !WriteWhole("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
    state += "; identity unmapped";
  // The root becomes an empty read-only file system of this namespace's
  // own: the libraries are loaded, and nothing is looked up by path again.
  const unsigned long empty = MS_NOSUID | MS_NODEV | MS_NOEXEC | MS_RDONLY;
  bool moved =
      mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
      mount("vantrel-empty", "/tmp", "tmpfs", empty, "size=4k,nr_inodes=2,mode=0555") == 0 &&
      chdir("/tmp") == 0;
  if (moved) {
    // Stacks the old root on the new one, then drops it.
    moved = (syscall(SYS_pivot_root, ".", ".") == 0 && umount2(".", MNT_DETACH) == 0) ||
            chroot(".") == 0;
    moved = chdir("/") == 0 && moved;
  }
  Note("namespaces",
       state + (moved ? "; root: an empty directory" : "; root kept (" + ErrnoName(errno) + ")"));
}

void DropCapabilities() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
  bool ok = syscall(SYS_capset, &header, none) == 0 &&
            prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) == 0;
  Note("capabilities", ok ? "none" : "kept (" + ErrnoName(errno) + ")");
}

// A hard limit, set once: it has room for the largest request's allowance
// (the engine's own rule), and with no capability left the host cannot
// raise it. Each run lowers the soft limit to its own allowance
// (CapScriptMemory), and the watchdog interrupts a run whose resident
// memory grows past it.
void CapMemoryHard() {
  std::int64_t resident = 0, data = 0;
  if (kSanitized) {
    Note("memory cap", "off (sanitizer build: its runtime maps far more than it uses)");
    return;
  }
  if (!ReadScriptMemory(resident, data)) {
    Note("memory cap", "off (the process's size cannot be read)");
    return;
  }
  std::int64_t largest = kScriptMemoryCapBytes +
                         kScriptMemoryPerTextByte * std::int64_t{kMaxScriptRequestBytes} +
                         kDataMargin;
  rlim_t cap = static_cast<rlim_t>(data + largest);
  rlimit limit{cap, cap};
  if (setrlimit(RLIMIT_DATA, &limit) != 0) {
    Note("memory cap", "off (" + ErrnoName(errno) + ")");
    return;
  }
  hardCap = cap;
  Note("memory cap", "hard, " + std::to_string(cap >> 20) + " MiB of data; soft per run");
}

// Landlock by the kernel's ABI, through the raw calls: the C library has no
// wrapper, and the headers of older systems lack the newer rights.
void RestrictWithLandlock() {
  struct Ruleset {
    std::uint64_t fs = 0, net = 0, scoped = 0;
  } ruleset;
  constexpr unsigned kVersion = 1;
  long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, kVersion);
  if (abi < 1) {
    Note("landlock", "not in this kernel (" + ErrnoName(errno) + ")");
    return;
  }
  std::string rights = "files";
  ruleset.fs = (1u << 13) - 1;  // execute ... make symlink
  if (abi >= 2)
    ruleset.fs |= 1u << 13;  // refer
  if (abi >= 3)
    ruleset.fs |= 1u << 14;  // truncate
  if (abi >= 5)
    ruleset.fs |= 1u << 15;  // ioctl on devices
  std::size_t size = sizeof ruleset.fs;
  if (abi >= 4) {
    ruleset.net = 0x3;  // bind and connect TCP
    size = offsetof(Ruleset, scoped);
    rights += ", TCP bind and connect";
  }
  if (abi >= 6) {
    ruleset.scoped = 0x3;  // abstract Unix sockets and signals
    size = sizeof ruleset;
    rights += ", abstract sockets and signals scoped";
  }
  int fd = static_cast<int>(syscall(SYS_landlock_create_ruleset, &ruleset, size, 0));
  bool ok = fd >= 0 && syscall(SYS_landlock_restrict_self, fd, 0) == 0;
  int error = errno;
  if (fd >= 0)
    close(fd);
  Note("landlock", ok ? "ABI " + std::to_string(abi) + ": " + rights + ", no rule"
                      : "failed (" + ErrnoName(error) + ")");
}

// What a serving host calls after the lock-down, measured over the script
// tests; all else fails with EPERM.
bool InstallFilter(pid_t self) {
  scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ERRNO(EPERM));
  if (filter == nullptr)
    return false;
  bool ok = seccomp_attr_set(filter, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS) == 0;
  auto rule = [&](std::uint32_t action, int call, std::initializer_list<scmp_arg_cmp> args) {
    ok = ok && seccomp_rule_add_array(filter, action, call, static_cast<unsigned>(args.size()),
                                      args.begin()) == 0;
  };
  for (int call :
       {// the socket, the statistics file, the clock, a warning to /dev/null
        SCMP_SYS(recvfrom), SCMP_SYS(sendto), SCMP_SYS(poll), SCMP_SYS(pread64), SCMP_SYS(read),
        SCMP_SYS(write), SCMP_SYS(close), SCMP_SYS(clock_gettime), SCMP_SYS(clock_nanosleep),
        SCMP_SYS(nanosleep),
        // memory
        SCMP_SYS(brk), SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(madvise),
        // threads and signals of this process
        SCMP_SYS(futex), SCMP_SYS(set_robust_list), SCMP_SYS(rseq), SCMP_SYS(sched_yield),
        SCMP_SYS(sched_getaffinity), SCMP_SYS(rt_sigaction), SCMP_SYS(rt_sigprocmask),
        SCMP_SYS(rt_sigreturn), SCMP_SYS(sigaltstack), SCMP_SYS(getpid), SCMP_SYS(gettid),
        SCMP_SYS(exit), SCMP_SYS(exit_group), SCMP_SYS(restart_syscall)})
    rule(SCMP_ACT_ALLOW, call, {});
  // Memory, never executable.
  for (int call : {SCMP_SYS(mmap), SCMP_SYS(mprotect)})
    rule(SCMP_ACT_ALLOW, call, {SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0)});
  // Threads, not processes. clone3 hides its flags from the filter: missing,
  // it makes the C library fall back to clone.
  rule(SCMP_ACT_ALLOW, SCMP_SYS(clone), {SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD)});
  rule(SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), {});
  // Signals to itself alone (abort, a sanitizer's report).
  auto own = static_cast<scmp_datum_t>(self);
  rule(SCMP_ACT_ALLOW, SCMP_SYS(kill), {SCMP_A0(SCMP_CMP_EQ, own)});
  rule(SCMP_ACT_ALLOW, SCMP_SYS(tgkill), {SCMP_A0(SCMP_CMP_EQ, own)});
  // Its own limits: any read, and the soft data limit of each run, which
  // cannot pass the hard one; without a hard cap, no change at all.
  rule(SCMP_ACT_ALLOW, SCMP_SYS(prlimit64), {SCMP_A0(SCMP_CMP_EQ, 0), SCMP_A2(SCMP_CMP_EQ, 0)});
  if (hardCap != RLIM_INFINITY) {
    rule(SCMP_ACT_ALLOW, SCMP_SYS(prlimit64),
         {SCMP_A0(SCMP_CMP_EQ, 0), SCMP_A1(SCMP_CMP_EQ, RLIMIT_DATA)});
    rule(SCMP_ACT_ALLOW, SCMP_SYS(setrlimit), {SCMP_A0(SCMP_CMP_EQ, RLIMIT_DATA)});
  }
  rule(SCMP_ACT_ALLOW, SCMP_SYS(getrlimit), {});
  // The sanitizers' runtime tests whether memory can be read by writing it
  // into a pipe of its own.
  if (kSanitized)
    rule(SCMP_ACT_ALLOW, SCMP_SYS(pipe2), {});
  ok = ok && seccomp_load(filter) == 0;
  seccomp_release(filter);
  Note("seccomp", !ok          ? "failed"
                  : kSanitized ? "allowlist, all else EPERM, another architecture killed; "
                                 "pipes too (sanitizer build)"
                               : "allowlist, all else EPERM, another architecture killed");
  return ok;
}

}  // namespace

bool ForbidExecutableMemory() {
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
    return false;
  scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
  if (filter == nullptr)
    return false;
  const std::uint32_t refuse = SCMP_ACT_ERRNO(EPERM);
  bool ok = true;
  for (int call : {SCMP_SYS(mmap), SCMP_SYS(mprotect), SCMP_SYS(pkey_mprotect)}) {
    scmp_arg_cmp executable = SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, PROT_EXEC);
    ok = ok && seccomp_rule_add_array(filter, refuse, call, 1, &executable) == 0;
  }
  // READ_IMPLIES_EXEC would add PROT_EXEC behind the filter's back; only the
  // query stays.
  scmp_arg_cmp change = SCMP_A0(SCMP_CMP_NE, 0xffffffff);
  ok = ok && seccomp_rule_add_array(filter, refuse, SCMP_SYS(personality), 1, &change) == 0;
  ok = ok && seccomp_load(filter) == 0;
  seccomp_release(filter);
  noExecutableMemory = ok;
  return ok;
}

bool LockDownScriptHost(pid_t parent) {
  Layers().clear();
  // The parent may have gone between starting this process and this line.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
    return false;
  // What the host re-reads, opened while it still can.
  // Opened here even when open: a forked child's /proc/self is its own.
  if (statmFd >= 0)
    close(statmFd);
  statmFd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  tzset();
  EnterNamespaces();
  CapMemoryHard();
  DropCapabilities();
  if (prctl(PR_SET_DUMPABLE, 0) != 0 || prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
    return false;
  Note("dumpable", "no (no tracing, no /proc/PID/mem)");
  RestrictWithLandlock();
  Note("executable memory", noExecutableMemory ? "none made since start (engine interpreter-only)"
                                               : "not forbidden before set-up");
  return InstallFilter(getpid());
}

const std::string& ScriptSandboxLayers() {
  return Layers();
}

bool ReadScriptMemory(std::int64_t& resident, std::int64_t& data) {
  char text[128];
  ssize_t size = statmFd >= 0 ? pread(statmFd, text, sizeof text - 1, 0) : -1;
  if (size <= 0)
    return false;
  text[size] = '\0';
  long long pages[6] = {};
  if (std::sscanf(text, "%lld %lld %lld %lld %lld %lld", &pages[0], &pages[1], &pages[2], &pages[3],
                  &pages[4], &pages[5]) != 6)
    return false;
  const long page = sysconf(_SC_PAGESIZE);
  resident = pages[1] * page;
  data = pages[5] * page;
  return true;
}

void CapScriptMemory(std::int64_t growth) {
  std::int64_t resident = 0, data = 0;
  if (hardCap == RLIM_INFINITY || !ReadScriptMemory(resident, data))
    return;
  rlim_t soft = std::min(static_cast<rlim_t>(data + growth + kDataMargin), hardCap);
  rlimit limit{soft, hardCap};
  setrlimit(RLIMIT_DATA, &limit);
}

}  // namespace vantrel
