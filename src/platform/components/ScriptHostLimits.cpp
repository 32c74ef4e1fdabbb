/*
 * Turns a call's base budget and text length into a time budget and memory cap, and keeps one
 * host's running account. Admit folds each call into the host's totals before ReplyBound reads the
 * largest cap, and Spend charges the measured time afterwards.
 */
#include "platform/components/ScriptHostLimits.h"

#include <algorithm>

namespace vantrel {

namespace {

std::int64_t TextBytes(const ScriptCallSize& call) {
  return static_cast<std::int64_t>(call.textUnits) * 2;
}

std::chrono::milliseconds TextAllowance(const ScriptCallSize& call) {
  // Integer division truncates: 1 MiB of text (524288 units) gives 800 ms, and fewer than 1311
  // bytes gives 0 ms.
  return std::chrono::milliseconds(TextBytes(call) * kScriptBudgetMsPerMiB / (1 << 20));
}

// A tag and a number: the largest reply that carries no text.
constexpr std::uint32_t kPlainReplyBytes = 1 + sizeof(double);

}  // namespace

std::chrono::milliseconds ScriptCallBudget(const ScriptCallSize& call) {
  return std::chrono::milliseconds(call.budgetMs) + TextAllowance(call);
}

std::int64_t ScriptCallMemoryCap(const ScriptCallSize& call) {
  return kScriptMemoryCapBytes + TextBytes(call) * kScriptMemoryPerTextByte;
}

std::chrono::milliseconds ScriptHostLimits::Admit(const ScriptCallSize& call) {
  // The base is the largest asked so far, not a sum, while every call's text allowance adds up.
  base = std::max(base, std::chrono::milliseconds(call.budgetMs));
  texts += TextAllowance(call);
  largestCap = std::max(largestCap, ScriptCallMemoryCap(call));
  // Example: a first 5000 ms call leaves 5000 + 2000 - 0 = 7000 ms. After 6000 ms spent, a second
  // 5000 ms call gives 5000 + 2000 - 6000 = 1000 ms, below its own 7000.
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      base + texts + std::chrono::milliseconds(kScriptGraceMs) - spent);
  return std::min(left, ScriptCallBudget(call) + std::chrono::milliseconds(kScriptGraceMs));
}

void ScriptHostLimits::Spend(std::chrono::steady_clock::duration taken) {
  spent += taken;
}

std::uint32_t ScriptHostLimits::ReplyBound(const ScriptCallSize& call) const {
  if (!call.wantValue)
    return kPlainReplyBytes;
  // 1 + largestCap leaves room for the tag byte before a text as large as the largest cap.
  return static_cast<std::uint32_t>(std::min<std::int64_t>(
      std::max<std::int64_t>(kPlainReplyBytes, 1 + largestCap), kMaxScriptFrameBytes));
}

bool DecodeScriptReplyTo(const ScriptRequest& request, std::string_view bytes, bool& ok,
                         Variant& value) {
  return DecodeScriptReply(bytes, ok, value) && (request.wantValue || value.IsEmpty());
}

}  // namespace vantrel
