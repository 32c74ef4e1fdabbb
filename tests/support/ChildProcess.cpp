/*
 * Runs a program as a child with its stdout and stderr redirected into pipes, and with this
 * process's environment plus overriding entries. StartChild spawns it and hands the pid and both
 * read ends to the caller. FinishChild then reads both pipes to their end, waits for the exit, and
 * kills the child once the limit has passed. FinishChild closes the read ends, so it must be
 * called once for every child that started. RunChild chains the two.
 */
#include "support/ChildProcess.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <thread>

extern char** environ;

namespace vantrel {

namespace {

// The added entries come first, then each inherited entry whose name no added entry overrides. The
// name keeps its "=", so an added "LANG=C" drops an inherited "LANG=en" but not "LANGUAGE=x". An
// inherited entry without "=" gives an empty name, which every added entry starts with.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& added) {
  std::vector<std::string> env = added;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view existing(*entry);
    const std::string_view name = existing.substr(0, existing.find('=') + 1);
    bool replaced = false;
    for (const std::string& a : added) replaced = replaced || a.starts_with(name);
    if (!replaced)
      env.emplace_back(existing);
  }
  return env;
}

// The pointers point into the strings, so the vector must not be resized or destroyed while they
// are used. The trailing null ends the list as posix_spawn requires.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Reads both pipes until the child closes them or the deadline passes.
bool Drain(int outFd, int errFd, ChildRun& run, std::chrono::steady_clock::time_point deadline) {
  // Finished streams get fd -1, which poll ignores; the loop ends when both have reached end of
  // file.
  std::array<pollfd, 2> fds = {pollfd{outFd, POLLIN, 0}, pollfd{errFd, POLLIN, 0}};
  std::string* sinks[] = {&run.out, &run.err};
  int open = 2;
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // The time left is recomputed before every poll, so the whole drain, not each wait, is bounded
    // by the deadline; running out returns false.
    if (left.count() <= 0)
      return false;
    if (poll(fds.data(), fds.size(), static_cast<int>(left.count())) < 0)
      return false;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0)
        continue;
      char buffer[4096];
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else {
        // A read of 0 (end of file) or an error ends that stream.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  return true;
}

}  // namespace

int ChildRun::ExitCode() const {
  // -1 covers a child that never started, one killed at the limit, and one ended by a signal.
  return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

StartedChild StartChild(const std::vector<std::string>& argv,
                        const std::vector<std::string>& environment) {
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0)
    return {};
  if (pipe(errPipe) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    return {};
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The write ends are duplicated onto stdout and stderr before all four originals are closed in
  // the child, so it keeps only descriptors 1 and 2 on the pipes.
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
  for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
    posix_spawn_file_actions_addclose(&actions, fd);
  std::vector<std::string> args = argv;
  std::vector<std::string> env = ChildEnvironment(environment);
  pid_t pid = 0;
  // argv must not be empty, since args[0] is taken as a path with no PATH search. The arrays from
  // Pointers live until the end of this full expression, which covers the call.
  const bool started = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, Pointers(args).data(),
                                   Pointers(env).data()) == 0;
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write ends, or reading the pipes would never see end of file after
  // the child exits.
  close(outPipe[1]);
  close(errPipe[1]);
  if (!started) {
    close(outPipe[0]);
    close(errPipe[0]);
    return {};
  }
  // The caller now owns both read ends; FinishChild closes them.
  return {pid, outPipe[0], errPipe[0]};
}

ChildRun FinishChild(const StartedChild& child, std::chrono::seconds limit) {
  ChildRun run;
  if (child.pid <= 0)
    return run;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Reading comes before waiting, so a child that fills a pipe is not left blocked while the
  // parent waits for it to exit.
  bool inTime = Drain(child.outFd, child.errFd, run, deadline);
  int status = 0;
  // Polls for the exit every 10 ms until the deadline.
  while (inTime && waitpid(child.pid, &status, WNOHANG) == 0) {
    inTime = std::chrono::steady_clock::now() < deadline;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!inTime) {
    // A child past the limit is killed and reaped, so it is never left behind.
    kill(child.pid, SIGKILL);
    waitpid(child.pid, &status, 0);
  }
  // Past the limit, status is -1 even though the output read so far is kept.
  run.status = inTime ? status : -1;
  close(child.outFd);
  close(child.errFd);
  return run;
}

ChildRun RunChild(const std::vector<std::string>& argv, std::chrono::seconds limit,
                  const std::vector<std::string>& environment) {
  return FinishChild(StartChild(argv, environment), limit);
}

}  // namespace vantrel
