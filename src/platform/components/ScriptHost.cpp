#include "platform/components/ScriptHost.h"

#include <atomic>
#include <chrono>
#include <string>

#include "platform/components/ScriptHostLauncher.h"

namespace vantrel {

namespace {

std::atomic<int> lastTakenPid{0};

}  // namespace

std::unique_ptr<ScriptHost> ScriptHost::Take() {
  std::unique_ptr<ScriptHost> host = ScriptHostLauncher::Instance().Take();
  if (host != nullptr)
    lastTakenPid = host->Pid();
  return host;
}

int ScriptHost::LastTakenPidForTests() {
  return lastTakenPid;
}

bool ScriptHost::Available() {
  return ScriptHostLauncher::Instance().Available();
}

void ScriptHost::UseProgramForTests(const std::string& program, const std::string& argument) {
  ScriptHostLauncher::Instance().UseProgram(program, argument);
}

void ScriptHost::StopStarting() {
  // Never released: the program is ending.
  ScriptHostLauncher::Instance().Creating().lock();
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

ScriptHost::Outcome ScriptHost::Run(const ScriptRequest& request, Variant& result) {
  result = Variant();
  if (channel_ == kNoScriptChannel)
    return Outcome::Lost;
  const auto start = std::chrono::steady_clock::now();
  const std::chrono::milliseconds allowed = limits_.Admit(request);
  const ScriptDeadline deadline = start + allowed;
  std::string reply;
  bool ok = false;
  if (allowed.count() > 0)
    LimitCall(request);
  const bool kept = allowed.count() > 0 &&
                    WriteScriptFrame(channel_, EncodeScriptRequest(request), deadline) &&
                    ReadScriptFrame(channel_, reply, deadline, limits_.ReplyBound(request)) &&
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
  if (!ReadScriptFrame(host->channel_, report, deadline))
    return {};
  return report;
}

}  // namespace vantrel
