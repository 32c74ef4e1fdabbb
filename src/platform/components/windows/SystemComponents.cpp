#include "platform/com/windows/SystemDispatch.h"
#include "platform/components/Components.h"
#include "platform/components/ScriptControl.h"

namespace vantrel {

std::shared_ptr<Dispatch> CreateVbsRegExp() {
  return CreateSystemComponent(u"VBScript.RegExp");
}

std::shared_ptr<Dispatch> CreateScriptControl() {
  return CreateSystemComponent(u"MSScriptControl.ScriptControl");
}

}  // namespace vantrel
