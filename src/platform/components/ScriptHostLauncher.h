// Starts script hosts from one thread that lives as long as the program, and
// keeps spare hosts started ahead of demand (kScriptSpares). Internal to
// ScriptHost: on Linux a host's parent-death signal follows the thread that
// started it, so that thread must never end.
//
// A taken spare is replaced only once its taker lets it (Release), so that
// the new start does not share the two cores with the taker's set-up; a
// caller waiting for a host gets one started at once.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/components/ScriptHost.h"

namespace vantrel {

// The longest a new host may take to make its engine.
inline constexpr auto kScriptHostStartLimit = std::chrono::seconds(30);

// The host program beside the running executable, else the build tree's;
// empty when there is none. Each system has its own.
std::string ScriptHostPath();

class ScriptHostLauncher {
 public:
  static ScriptHostLauncher& Instance();

  bool Available();
  std::unique_ptr<ScriptHost> Take();
  // A taken spare may be replaced now.
  void Release();
  // Runs `errand` on the launcher's thread, without waiting for it.
  void Later(std::function<void()> errand);
  // Starts a host in `mode` on the launcher's thread and waits for it.
  std::unique_ptr<ScriptHost> StartOnLauncher(const char* mode);
  void UseProgram(const std::string& path, const std::string& argument);

  // Held while a host process is being created; taken for good by
  // ScriptHost::StopStarting. It exists before any launcher does.
  static std::mutex& Creating();

 private:
  ScriptHostLauncher();
  void Loop();

  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::unique_ptr<ScriptHost>> spares;
  bool failed = false;  // the last start failed; the next Take reports it
  int waiting = 0;      // callers of Take waiting for a spare
  int holds = 0;        // taken spares not yet to be replaced
  std::string program;
  std::string programArgument;
  int generation = 0;  // changes with the program; older starts are dropped
  std::deque<std::function<void()>> errands;
};

}  // namespace vantrel
