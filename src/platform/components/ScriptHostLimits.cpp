#include "platform/components/ScriptHostLimits.h"

#include <algorithm>

namespace vantrel {

namespace {

std::int64_t TextBytes(const ScriptRequest& request) {
  return static_cast<std::int64_t>(request.code.size()) * 2;
}

std::chrono::milliseconds TextAllowance(const ScriptRequest& request) {
  return std::chrono::milliseconds(TextBytes(request) * kScriptBudgetMsPerMiB / (1 << 20));
}

// A tag and a number: the largest reply that carries no text.
constexpr std::uint32_t kPlainReplyBytes = 1 + sizeof(double);

}  // namespace

std::chrono::milliseconds ScriptCallBudget(const ScriptRequest& request) {
  return std::chrono::milliseconds(request.budgetMs) + TextAllowance(request);
}

std::int64_t ScriptCallMemoryCap(const ScriptRequest& request) {
  return kScriptMemoryCapBytes + TextBytes(request) * kScriptMemoryPerTextByte;
}

std::chrono::milliseconds ScriptHostLimits::Admit(const ScriptRequest& request) {
  base = std::max(base, std::chrono::milliseconds(request.budgetMs));
  texts += TextAllowance(request);
  largestCap = std::max(largestCap, ScriptCallMemoryCap(request));
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      base + texts + std::chrono::milliseconds(kScriptGraceMs) - spent);
  return std::min(left, ScriptCallBudget(request) + std::chrono::milliseconds(kScriptGraceMs));
}

void ScriptHostLimits::Spend(std::chrono::steady_clock::duration taken) {
  spent += taken;
}

std::uint32_t ScriptHostLimits::ReplyBound(const ScriptRequest& request) const {
  if (!request.wantValue)
    return kPlainReplyBytes;
  return static_cast<std::uint32_t>(std::min<std::int64_t>(
      std::max<std::int64_t>(kPlainReplyBytes, 1 + largestCap), kMaxScriptFrameBytes));
}

bool DecodeScriptReplyTo(const ScriptRequest& request, std::string_view bytes, bool& ok,
                         Variant& value) {
  return DecodeScriptReply(bytes, ok, value) && (request.wantValue || value.IsEmpty());
}

}  // namespace vantrel
