#include "platform/components/ScriptHostLauncher.h"

#include <thread>

namespace vantrel {

ScriptHostLauncher& ScriptHostLauncher::Instance() {
  // Never destroyed: its thread runs until the program ends.
  static ScriptHostLauncher* launcher = new ScriptHostLauncher;
  return *launcher;
}

ScriptHostLauncher::ScriptHostLauncher() : program(ScriptHostPath()) {
  std::thread([this] { Loop(); }).detach();
  // A program that returns from main() ends with this thread still running.
  std::atexit(ScriptHost::StopStarting);
}

std::mutex& ScriptHostLauncher::Creating() {
  // Never destroyed: a program's last thread may take it as it ends.
  static std::mutex* creating = new std::mutex;
  return *creating;
}

bool ScriptHostLauncher::Available() {
  std::lock_guard lock(mutex);
  return !program.empty();
}

std::unique_ptr<ScriptHost> ScriptHostLauncher::Take() {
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

void ScriptHostLauncher::Release() {
  std::lock_guard lock(mutex);
  --holds;
  changed.notify_all();
}

void ScriptHostLauncher::Later(std::function<void()> errand) {
  std::lock_guard lock(mutex);
  errands.push_back(std::move(errand));
  changed.notify_all();
}

std::unique_ptr<ScriptHost> ScriptHostLauncher::StartOnLauncher(const char* mode) {
  std::unique_lock lock(mutex);
  std::unique_ptr<ScriptHost> started;
  bool done = false;
  const std::string path = program;
  errands.push_back([&] {
    std::unique_ptr<ScriptHost> host = ScriptHost::Start(path, mode, false);
    std::lock_guard hold(mutex);
    started = std::move(host);
    done = true;
  });
  changed.notify_all();
  changed.wait(lock, [&] { return done; });
  return started;
}

void ScriptHostLauncher::UseProgram(const std::string& path, const std::string& argument) {
  std::deque<std::unique_ptr<ScriptHost>> dropped;
  std::lock_guard lock(mutex);
  program = path.empty() ? ScriptHostPath() : path;
  programArgument = argument;
  ++generation;
  failed = false;
  dropped.swap(spares);
  changed.notify_all();
}

void ScriptHostLauncher::Loop() {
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
    if (spares.size() < kScriptSpares.spares && !failed && (holds == 0 || waiting > 0)) {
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

}  // namespace vantrel
