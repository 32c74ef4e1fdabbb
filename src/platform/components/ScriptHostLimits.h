// What a script call may cost, and what the program allows a script host
// whatever the host says. The host enforces the per-call budget and memory
// cap on itself; a host that an answer has taken over may not, so the
// program keeps its own account with ScriptHostLimits, on every system.
//
// Per call: kScriptBudgetMs (or the component's Timeout) plus
// kScriptBudgetMsPerMiB for each MiB of script text (UTF-16), and a growth
// of the host's resident memory of kScriptMemoryCapBytes plus
// kScriptMemoryPerTextByte per byte of text.
//
// Per host (one component, one object): one time budget across all its
// calls, the largest base budget asked plus the text allowance of every call
// plus kScriptGraceMs once; the host's time is charged from each request's
// send to its reply. A reply larger than ReplyBound ends the host. A value
// is held in the host's memory before it is sent, so a text result is no
// larger than the memory cap of the largest call the host has served (what
// one call may grow, a later call may return); a reply without a value is a
// few bytes.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/components/ScriptHostProtocol.h"

namespace vantrel {

inline constexpr int kScriptBudgetMs = 5000;
inline constexpr int kScriptBudgetMsPerMiB = 800;
inline constexpr std::int64_t kScriptMemoryCapBytes = std::int64_t{512} << 20;
inline constexpr std::int64_t kScriptMemoryPerTextByte = 64;
// How long past its own budget a host may take to answer: the engine checks
// its interrupt only now and then.
inline constexpr int kScriptGraceMs = 2000;

// The largest request a host reads; a larger one ends it. On Linux the hard
// memory cap makes room for this request's allowance and no more.
inline constexpr std::uint32_t kMaxScriptRequestBytes = 256u << 20;

// What the limits look at in a call: its base budget, its text's length in
// UTF-16 units, and whether it gives a value back. A script request, or a
// search of the regular-expression component, is one.
struct ScriptCallSize {
  ScriptCallSize(int budgetMs, std::size_t textUnits, bool wantValue)
      : budgetMs(budgetMs), textUnits(textUnits), wantValue(wantValue) {}
  ScriptCallSize(const ScriptRequest& request)
      : ScriptCallSize(request.budgetMs, request.code.size(), request.wantValue) {}
  int budgetMs;
  std::size_t textUnits;
  bool wantValue;
};

// The budget and memory cap of one call, as the host applies them.
std::chrono::milliseconds ScriptCallBudget(const ScriptCallSize& call);
std::int64_t ScriptCallMemoryCap(const ScriptCallSize& call);

class ScriptHostLimits {
 public:
  // Counts `request` in and gives how long the program waits for its reply:
  // the call's own budget and grace, within what is left of the host's
  // budget. Zero or less: the host has used its budget up.
  std::chrono::milliseconds Admit(const ScriptCallSize& call);
  // Charges the time the host took over a call.
  void Spend(std::chrono::steady_clock::duration taken);
  // The largest reply frame allowed for `request`, once admitted.
  std::uint32_t ReplyBound(const ScriptCallSize& call) const;

 private:
  std::chrono::milliseconds base{0};
  std::chrono::milliseconds texts{0};
  std::chrono::steady_clock::duration spent{0};
  std::int64_t largestCap = 0;
};

// Decodes a reply to `request`: false also for a value where the request
// asked for none.
bool DecodeScriptReplyTo(const ScriptRequest& request, std::string_view bytes, bool& ok,
                         Variant& value);

}  // namespace vantrel
