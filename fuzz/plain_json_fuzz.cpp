// The shortcuts that spare the script engine from compiling a JSON answer,
// against the script they stand for: a text taken as plain JSON gives what
// its evaluation as script gives, and a call of a name the engine lacks fails
// as script too.
#include <cstdint>

#include "FuzzApplication.h"
#include "FuzzSupport.h"
#include "platform/com/Com.h"
#include "platform/com/ComObject.h"
#include "script/PlainJson.h"

using namespace vantrel;

namespace {

TextValue EvalText(const ComObject& engine, const TextValue& script) {
  return engine.CallText("Eval", {Variant::FromText(script)});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TextValue text = SplitInput(data, size, 0, 1)[0];
  const bool plain = IsPlainJsonContainer(text);
  const TextValue callee(JsonCallee(text));
  Check(!(plain && !callee.empty()));
  if (!plain && callee.empty())
    return 0;
  EnsureApplication();
  CoInitialize(nullptr);
  {
    ComObject engine;
    Check(engine.Create("MSScriptControl.ScriptControl"));
    engine.Put("Language", Variant::FromText("JavaScript"));
    engine.CallNone("AddCode", {Variant::FromText("var a=null;a=eval(" + text + ")")});
    const TextValue asScript = EvalText(engine, "JSON.stringify([a])");
    if (plain) {
      engine.CallNone("AddCode",
                      {Variant::FromText("var b=JSON.parse(" + ScriptStringLiteral(text) + ")")});
      Check(EvalText(engine, "JSON.stringify([b])") == asScript);
      Check(asScript != "[null]");
    } else if (EvalText(engine, "typeof " + callee) != "function") {
      Check(asScript == "[null]");
    }
  }
  CoUninitialize();
  return 0;
}
