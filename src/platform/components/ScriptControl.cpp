/*
 * The script control component. Language and Timeout are properties: a Call with no arguments
 * reads one, and a Put with one argument writes it. AddCode and Eval each send one text to a
 * ScriptHost that is taken on first use, and both fail until Language is set. The host is taken at
 * most once per object. Once a call reports the host lost, the pointer is dropped and every later
 * run fails without another take.
 */
#include "platform/components/ScriptControl.h"

#include <string>

#include "platform/components/Components.h"
#include "platform/components/ScriptHost.h"

namespace vantrel {

namespace {

class ScriptControl : public Dispatch {
 public:
  bool Invoke(std::u16string_view name, DispatchKind kind, std::span<const Variant> args,
              Variant& result) override {
    if (SameName(name, u"Language"))
      return Language(kind, args, result);
    if (SameName(name, u"Timeout"))
      return Timeout(kind, args, result);
    // Language and Timeout are handled above this check, so they can be set before any language is
    // chosen.
    if (kind != DispatchKind::Call || args.size() != 1 || language.empty())
      return false;
    if (SameName(name, u"AddCode")) {
      Variant ignored;
      return Run(args[0], ignored, false);
    }
    if (SameName(name, u"Eval"))
      return Run(args[0], result, true);
    return false;
  }

 private:
  bool Language(DispatchKind kind, std::span<const Variant> args, Variant& result) {
    if (kind == DispatchKind::Call && args.empty()) {
      result = Variant(language);
      return true;
    }
    if (kind != DispatchKind::Put || args.size() != 1)
      return false;
    std::u16string value = args[0].ToWide();
    if (!SameName(value, u"JavaScript") && !SameName(value, u"JScript"))
      return false;
    language = value;
    return true;
  }

  bool Timeout(DispatchKind kind, std::span<const Variant> args, Variant& result) {
    if (kind == DispatchKind::Call && args.empty()) {
      result = Variant(budgetMs);
      return true;
    }
    if (kind != DispatchKind::Put || args.size() != 1)
      return false;
    // A run is never left without a budget.
    double value = args[0].ToNumber();
    // Only 1 to 600000 ms is accepted; the negated comparison also turns away NaN, so a
    // non-numeric value fails.
    if (!(value >= 1 && value <= 600000))
      return false;
    budgetMs = static_cast<int>(value);
    return true;
  }

  bool Run(const Variant& code, Variant& result, bool wantValue) {
    result = Variant();
    // The taken flag keeps a lost or never-started host from being replaced, so a component owns
    // at most one engine process over its whole life.
    if (!taken) {
      taken = true;
      host = ScriptHost::Take();
    }
    if (host == nullptr)
      return false;
    ScriptRequest request{wantValue, budgetMs, code.ToWide()};
    ScriptHost::Outcome outcome = host->Run(request, result);
    // Only Lost drops the host; after Failed the host and the globals that earlier code made stay
    // for the next call.
    if (outcome == ScriptHost::Outcome::Lost)
      host.reset();
    return outcome == ScriptHost::Outcome::Ran;
  }

  bool taken = false;
  std::unique_ptr<ScriptHost> host;  // null once the engine process is lost
  std::u16string language;
  int budgetMs = kScriptBudgetMs;
};

}  // namespace

std::shared_ptr<Dispatch> CreateScriptControl() {
  if (!ScriptHost::Available())
    return nullptr;
  return std::make_shared<ScriptControl>();
}

}  // namespace vantrel
