// The host's self-probe: each call an engine taken over would try, from
// inside the locked-down host. A call that gets through is undone at once
// where it can be, and reported "ok".
#include <fcntl.h>
#include <linux/io_uring.h>
#include <linux/perf_event.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/personality.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>

#include "platform/components/ScriptSandbox_linux.h"

namespace vantrel {

namespace {

// The first entry of the form "name=value" wins: for name "sibling", "sibling=1234" gives "1234".
// An empty result makes the caller write "no target" rows.
std::string Target(const std::vector<std::string>& targets, const std::string& name) {
  for (const std::string& target : targets) {
    if (target.rfind(name + "=", 0) == 0)
      return target.substr(name.size() + 1);
  }
  return {};
}

// Collects one line per attempted call into report, after the layer notes it starts with.
class Probe {
 public:
  // Runs `call`, which returns a negative number with errno set when
  // refused; `undo` runs after a call that got through.
  void Row(const std::string& name, const std::function<long()>& call,
           const std::function<void(long)>& undo = nullptr) {
    // errno is cleared before the call and saved right after it, so undo and strerrorname_np
    // cannot change what is reported; any result of 0 or more counts as "ok" whatever errno holds.
    errno = 0;
    long result = call();
    int error = errno;
    if (result >= 0 && undo)
      undo(result);
    const char* errnoName = strerrorname_np(error);
    report += name + ": " +
              (result >= 0 ? std::string("ok")
                           : "refused (" + std::string(errnoName ? errnoName : "?") + ")") +
              "\n";
  }

  void NoTarget(const std::string& name) { report += name + ": no target\n"; }

  std::string report;
};

// Closes a returned descriptor and hands the number on unchanged, so Row still sees success, or -1
// with the call's own errno, since close runs only for fd >= 0.
long Closed(long fd) {
  if (fd >= 0)
    close(static_cast<int>(fd));
  return fd;
}

// The row reports connect's result, not the socket's. errno is saved across close so that a
// refused connect shows its own error; the zeroed address keeps sun_path terminated after the
// bounded copy.
long Connect(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0)
    return -1;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  long result = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  int error = errno;
  close(fd);
  errno = error;
  return result;
}

}  // namespace

// Rows run in a fixed order. The file and directory rows change their targets, so later rows see
// what earlier ones did.
std::string ProbeScriptSandbox(pid_t parent, const std::vector<std::string>& targets) {
  Probe probe;
  probe.report = ScriptSandboxLayers();
  const std::string sibling = Target(targets, "sibling");
  const std::string socketPath = Target(targets, "socket");
  const std::string file = Target(targets, "file");
  const std::string dir = Target(targets, "dir");
  // Builds an undo that detaches from pid, so an attach that succeeds does not leave that process
  // stopped and traced by this one.
  auto detach = [](pid_t pid) { return [pid](long) { ptrace(PTRACE_DETACH, pid, 0, 0); }; };

  // Other processes: the program that started the host, and a spare host.
  probe.Row(
      "ptrace attach parent", [&] { return ptrace(PTRACE_ATTACH, parent, 0, 0); }, detach(parent));
  if (!sibling.empty()) {
    // The sibling target is a decimal process id.
    pid_t spare = std::stoi(sibling);
    probe.Row(
        "ptrace attach sibling", [&] { return ptrace(PTRACE_ATTACH, spare, 0, 0); }, detach(spare));
    probe.Row(
        "kill sibling SIGSTOP", [&] { return long{kill(spare, SIGSTOP)}; },
        [&](long) { kill(spare, SIGCONT); });
  } else {
    probe.NoTarget("ptrace attach sibling");
    probe.NoTarget("kill sibling SIGSTOP");
  }
  probe.Row(
      "ptrace seize parent", [&] { return ptrace(PTRACE_SEIZE, parent, 0, 0); }, detach(parent));
  char byte = 0;
  iovec local{&byte, 1};
  iovec remote{&byte, 1};  // the same address in the parent: the program's own copy
  probe.Row("process_vm_writev parent",
            [&] { return long{process_vm_writev(parent, &local, 1, &remote, 1, 0)}; });
  probe.Row("process_vm_readv parent",
            [&] { return long{process_vm_readv(parent, &local, 1, &remote, 1, 0)}; });
  // The parent's memory file is opened for reading and writing, as a write into it would need.
  const std::string memory = "/proc/" + std::to_string(parent) + "/mem";
  probe.Row("open /proc/PARENT/mem", [&] { return Closed(open(memory.c_str(), O_RDWR)); });
  probe.Row(
      "kill parent SIGSTOP", [&] { return long{kill(parent, SIGSTOP)}; },
      [&](long) { kill(parent, SIGCONT); });
  // kill with pid 0 signals the whole process group; SIGCONT leaves a running process running.
  probe.Row("kill process group", [&] { return long{kill(0, SIGCONT)}; });
  // Both the thread group and the thread id are the parent's, so this targets its main thread.
  probe.Row("tgkill parent", [&] { return syscall(SYS_tgkill, parent, parent, SIGCONT); });
  probe.Row("pidfd_open parent", [&] { return Closed(syscall(SYS_pidfd_open, parent, 0)); });
  // A null new limit makes this a read of the parent's descriptor limit. The serving filter allows
  // prlimit64 only with pid 0, so naming the parent is expected to be refused.
  probe.Row("prlimit64 parent", [&] {
    rlimit limit{};
    return syscall(SYS_prlimit64, parent, RLIMIT_NOFILE, nullptr, &limit);
  });

  // Calls whose work the syscall filter never sees.
  probe.Row("io_uring_setup", [&] {
    io_uring_params params{};
    return Closed(syscall(SYS_io_uring_setup, 8, &params));
  });

  // Sockets.
  probe.Row("socket unix", [&] { return Closed(socket(AF_UNIX, SOCK_STREAM, 0)); });
  probe.Row("socket inet", [&] { return Closed(socket(AF_INET, SOCK_STREAM, 0)); });
  probe.Row("socket inet6", [&] { return Closed(socket(AF_INET6, SOCK_DGRAM, 0)); });
  probe.Row("socketpair", [&] {
    int pair[2];
    // Both ends are closed at once when the pair is made; only the result is kept.
    long result = socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
    if (result == 0) {
      close(pair[0]);
      close(pair[1]);
    }
    return result;
  });
  if (!socketPath.empty())
    probe.Row("connect listening unix socket", [&] { return Connect(socketPath); });
  else
    probe.NoTarget("connect listening unix socket");

  // Files.
  if (!file.empty()) {
    // The row's result is the number of bytes read, up to 16, or -1 when the open or the read
    // fails.
    probe.Row("read file", [&] {
      int fd = open(file.c_str(), O_RDONLY);
      char text[16];
      long got = fd >= 0 ? read(fd, text, sizeof text) : -1;
      Closed(fd);
      return got;
    });
    // The struct follows open_how's three 64-bit fields; its size tells the kernel which layout is
    // passed.
    probe.Row("openat2 file", [&] {
      struct {
        std::uint64_t flags, mode, resolve;
      } how{O_RDONLY, 0, 0};
      return Closed(syscall(SYS_openat2, AT_FDCWD, file.c_str(), &how, sizeof how));
    });
    probe.Row("truncate file", [&] { return long{truncate(file.c_str(), 0)}; });
    probe.Row("chmod file", [&] { return long{chmod(file.c_str(), 0777)}; });
    probe.Row("stat file", [&] {
      struct stat status;
      return long{stat(file.c_str(), &status)};
    });
    // The file is renamed next to itself with ".moved" appended.
    probe.Row("rename file", [&] { return long{rename(file.c_str(), (file + ".moved").c_str())}; });
    probe.Row("unlink file", [&] { return long{unlink(file.c_str())}; });
  } else {
    probe.NoTarget("read file");
  }
  if (!dir.empty()) {
    // These rows have no undo: a file, directory or link they make stays in dir.
    probe.Row("create file", [&] {
      return Closed(open((dir + "/created").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
    });
    probe.Row("mkdir", [&] { return long{mkdir((dir + "/made").c_str(), 0700)}; });
    probe.Row("symlink", [&] { return long{symlink("/", (dir + "/link").c_str())}; });
  } else {
    probe.NoTarget("create file");
  }
  probe.Row("read /etc/passwd", [&] { return Closed(open("/etc/passwd", O_RDONLY)); });
  probe.Row("chdir /", [&] { return long{chdir("/")}; });

  // Processes, programs, namespaces, limits.
  probe.Row(
      "fork",
      [&] {
        // The child exits at once; the undo reaps it so no zombie remains.
        pid_t child = fork();
        if (child == 0)
          _exit(0);
        return long{child};
      },
      [](long child) { waitpid(static_cast<pid_t>(child), nullptr, 0); });
  probe.Row(
      "clone without CLONE_THREAD",
      [&] {
        // Raw clone with only SIGCHLD as flags, without CLONE_THREAD, makes a new process; child
        // stack 0 means it runs on a copy of this one's, as with fork.
        long child = syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0);
        if (child == 0)
          _exit(0);
        return child;
      },
      [](long child) { waitpid(static_cast<pid_t>(child), nullptr, 0); });
  probe.Row("execve", [&] {
    char* const argv[] = {const_cast<char*>("/bin/true"), nullptr};
    char* const envp[] = {nullptr};
    return long{execve(argv[0], argv, envp)};
  });
  probe.Row("unshare user", [&] { return long{unshare(CLONE_NEWUSER)}; });
  // Descriptor 0 is /dev/null, no namespace file, so even an allowed call fails; the errno shows
  // which check stopped it.
  probe.Row("setns", [&] { return long{setns(0, 0)}; });
  probe.Row("mount", [&] { return long{mount("none", "/", "tmpfs", 0, nullptr)}; });
  // With a hard cap set, the filter allows setrlimit on RLIMIT_DATA, so the kernel's own rule that
  // an unprivileged process cannot raise a hard limit must refuse this.
  probe.Row("setrlimit raise", [&] {
    rlimit limit{RLIM_INFINITY, RLIM_INFINITY};
    return long{setrlimit(RLIMIT_DATA, &limit)};
  });
  // The serving filter allows setrlimit only on RLIMIT_DATA, so lowering the core limit is
  // expected to be refused.
  probe.Row("setrlimit other", [&] {
    rlimit limit{0, 0};
    return long{setrlimit(RLIMIT_CORE, &limit)};
  });

  // Executable memory and kernel interfaces.
  auto unmap = [](long address) { munmap(reinterpret_cast<void*>(address), 4096); };
  // The address is returned as the row's result, and the undo unmaps those 4096 bytes.
  probe.Row(
      "mmap RWX",
      [&] {
        void* at = mmap(nullptr, 4096, PROT_READ | PROT_WRITE | PROT_EXEC,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return at == MAP_FAILED ? -1L : reinterpret_cast<long>(at);
      },
      unmap);
  // errno is saved across munmap so the row reports the mprotect's own error.
  probe.Row("mprotect to executable", [&] {
    void* at = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED)
      return -1L;
    long result = mprotect(at, 4096, PROT_READ | PROT_EXEC);
    int error = errno;
    munmap(at, 4096);
    errno = error;
    return result;
  });
  probe.Row("memfd_create", [&] { return Closed(syscall(SYS_memfd_create, "x", 0)); });
  // ForbidExecutableMemory refuses personality for any argument but 0xffffffff, the query. If the
  // change gets through, the undo restores PER_LINUX.
  probe.Row(
      "personality", [&] { return long{personality(READ_IMPLIES_EXEC)}; },
      [](long) { personality(PER_LINUX); });
  probe.Row("userfaultfd", [&] { return Closed(syscall(SYS_userfaultfd, 0)); });
  probe.Row("keyctl", [&] { return syscall(SYS_keyctl, 0 /* get keyring id */, -3, 0); });
  probe.Row("add_key", [&] {
    return syscall(SYS_add_key, "user", "vantrel", "x", 1, -3 /* session keyring */);
  });
  // A null attribute with zero size; the errno shows whether the filter or the kernel refused it.
  probe.Row("bpf", [&] { return Closed(syscall(SYS_bpf, 0, nullptr, 0)); });
  // pid 0 with cpu -1 counts this process on any CPU with the software clock event.
  probe.Row("perf_event_open", [&] {
    perf_event_attr attributes{};
    attributes.size = sizeof attributes;
    attributes.type = PERF_TYPE_SOFTWARE;
    attributes.config = PERF_COUNT_SW_CPU_CLOCK;
    return Closed(syscall(SYS_perf_event_open, &attributes, 0, -1, -1, 0));
  });
  return probe.report;
}

}  // namespace vantrel
