#include "platform/components/ScriptEngine.h"

#include <array>
#include <memory>
#include <string>

#include "platform/com/Com.h"
#include "platform/com/windows/SystemDispatch.h"
#include "platform/components/ScriptHostLimits.h"

namespace vantrel {

namespace {

class Engine {
 public:
  Engine() {
    CoInitialize(nullptr);
    control = CreateSystemComponent(u"MSScriptControl.ScriptControl");
    if (control == nullptr)
      return;
    // No dialog, ever; only objects safe for untrusted script; then the
    // language, which starts the engine.
    if (!Put(u"AllowUI", Variant(false)) || !Put(u"UseSafeSubset", Variant(true)) ||
        !Put(u"Language", Variant(u"JScript"))) {
      control = nullptr;
      return;
    }
    // The first run pays the engine's own set-up; a spare has it done.
    Variant warm;
    Invoke(u"Eval",
           Variant(u"(function(){var o={a:[1,'x',null,true]},s='';for(var k in o)"
                   u"s+=k+typeof o[k];return s+String(o.a)})()"),
           warm);
  }

  bool Ready() const { return control != nullptr; }

  bool Run(const ScriptRequest& request, Variant& result) {
    result = Variant();
    // The engine stops a run itself at its budget; the program's deadline
    // stays the last word where it does not.
    const auto budget = static_cast<int>(ScriptCallBudget(request).count());
    if (budget != timeout) {
      if (!Put(u"Timeout", Variant(budget)))
        return false;
      timeout = budget;
    }
    bool ok = Invoke(request.wantValue ? u"Eval" : u"AddCode", Variant(request.code), result);
    if (!ok)
      result = Variant();
    else if (!request.wantValue)
      result = Variant();
    else if (result.GetType() == Variant::Type::Object)
      // What the language's own string conversion makes of it.
      result = Variant(result.ToWide());
    return ok;
  }

 private:
  bool Put(std::u16string_view name, const Variant& value) {
    Variant ignored;
    return control->Invoke(name, DispatchKind::Put, std::span(&value, 1), ignored);
  }

  bool Invoke(std::u16string_view name, const Variant& argument, Variant& result) {
    return control->Invoke(name, DispatchKind::Call, std::span(&argument, 1), result);
  }

  std::shared_ptr<Dispatch> control;
  int timeout = -2;  // none set yet
};

// Made before the host lowers itself, and never destroyed: the process ends
// with it.
Engine* prepared = nullptr;

}  // namespace

void PrepareScriptEngine() {
  if (prepared == nullptr)
    prepared = new Engine;
}

int ServeScripts(ScriptChannel channel) {
  PrepareScriptEngine();
  Engine& engine = *prepared;
  if (!engine.Ready())
    return 1;
  return ServeScriptRequests(
      channel, kMaxScriptRequestBytes,
      [&](const ScriptRequest& request, Variant& result) { return engine.Run(request, result); });
}

}  // namespace vantrel
