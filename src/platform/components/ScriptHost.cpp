/*
 * The program's side of a script host process. Take gets a host from the launcher and records its
 * pid. Run and Search encode their request, and Exchange sends it and reads the reply within the
 * deadline that the host's limits grant. Every exchange spends its elapsed time against those
 * limits. A refused, broken or undecodable exchange ends the host and is reported as Lost. The
 * destructor gives back the launcher's refill hold before ending the process.
 */
#include "platform/components/ScriptHost.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "platform/components/ScriptHostLauncher.h"

namespace vantrel {

namespace {

std::atomic<int> lastTakenPid{0};

}  // namespace

std::unique_ptr<ScriptHost> ScriptHost::Take() {
  std::unique_ptr<ScriptHost> host = ScriptHostLauncher::Instance().Take();
  // Only a successful take updates the pid that tests read.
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
  ScriptHostLauncher::Creating().lock();
}

ScriptHost::~ScriptHost() {
  SetUpDone();
  End();
}

void ScriptHost::SetUpDone() {
  // holdsRefill_ is cleared afterwards, so Release runs at most once per host, whether from here
  // or from the destructor.
  if (holdsRefill_)
    ScriptHostLauncher::Instance().Release();
  holdsRefill_ = false;
}

ScriptHost::Outcome ScriptHost::Run(const ScriptRequest& request, Variant& result) {
  result = Variant();
  bool ok = false;
  const bool kept = Exchange(request, EncodeScriptRequest(request), [&](std::string_view reply) {
    return DecodeScriptReplyTo(request, reply, ok, result);
  });
  if (!kept || !ok)
    result = Variant();
  // Lost when the channel or decoding failed, Failed when the host answered that the script
  // failed, Ran otherwise.
  return !kept ? Outcome::Lost : ok ? Outcome::Ran : Outcome::Failed;
}

ScriptHost::Outcome ScriptHost::Search(const RegExpSearch& search, RegExpFound& found) {
  found = RegExpFound();
  const std::size_t subject = search.subject ? search.subject->size() : 0;
  // A search gets the base budget plus an allowance for its whole text, the pattern, replacement
  // and subject lengths summed.
  const ScriptCallSize size(kScriptBudgetMs,
                            search.pattern.size() + search.replacement.size() + subject, true);
  bool ok = false;
  const bool kept = Exchange(size, EncodeRegExpSearch(search), [&](std::string_view reply) {
    return DecodeRegExpFound(reply, search.kind, subject, ok, found);
  });
  return !kept ? Outcome::Lost : ok ? Outcome::Ran : Outcome::Failed;
}

bool ScriptHost::Exchange(const ScriptCallSize& size, const std::string& request,
                          const std::function<bool(std::string_view reply)>& decode) {
  if (channel_ == kNoScriptChannel)
    return false;
  const auto start = std::chrono::steady_clock::now();
  const std::chrono::milliseconds allowed = limits_.Admit(size);
  const ScriptDeadline deadline = start + allowed;
  std::string reply;
  // When Admit grants no time, nothing is sent and the exchange counts as lost.
  if (allowed.count() > 0)
    LimitCall(size);
  const bool kept = allowed.count() > 0 && WriteScriptFrame(channel_, request, deadline) &&
                    ReadScriptFrame(channel_, reply, deadline, limits_.ReplyBound(size)) &&
                    decode(reply);
  // Time is spent even on a failed exchange, so repeated failures still use up the host's total
  // budget.
  limits_.Spend(std::chrono::steady_clock::now() - start);
  if (kScriptSpares.replaceAfterFirstCall)
    SetUpDone();
  if (!kept)
    End();
  return kept;
}

std::string ProbeScriptHostSandbox() {
  std::unique_ptr<ScriptHost> host = ScriptHostLauncher::Instance().StartOnLauncher("--probe");
  if (host == nullptr)
    return {};
  std::string report;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // An empty string means no report, either because no host started or because no frame arrived
  // within 30 s.
  if (!ReadScriptFrame(host->channel_, report, deadline))
    return {};
  return report;
}

}  // namespace vantrel
