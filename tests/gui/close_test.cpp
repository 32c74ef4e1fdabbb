// Closing the window while a worker waits on a control operation ends the
// program at once with code 0 (run as a child process).
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// The child's wait status, or -1 when it could not start or ran past `limit`.
// Started by posix_spawn rather than QProcess: the thread sanitizer cannot
// follow the shared-memory child that QProcess starts, and would then lose
// track of this process's main thread.
int RunChild(const std::string& program, const std::string& argument, std::chrono::seconds limit) {
  std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen"};
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::string(*entry).rfind("QT_QPA_PLATFORM=", 0) != 0)
      env.emplace_back(*entry);
  }
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string programCopy = program, argumentCopy = argument;
  char* argv[] = {programCopy.data(), argumentCopy.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
    return -1;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return status;
}

TEST(WindowClose, ClosingDuringAQueryEndsTheProgramWithCodeZero) {
  for (const char* how : {"esc", "close"}) {
    SCOPED_TRACE(how);
    const int status = RunChild(VANTREL_GUI_CLOSE_HELPER, how, std::chrono::seconds(20));
    ASSERT_NE(status, -1) << "the program did not start or did not end";
    ASSERT_TRUE(WIFEXITED(status)) << "the program was ended by a signal";
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

}  // namespace
