#include "platform/components/Components.h"

#include "platform/com/Com.h"

namespace vantrel {

// Nothing calls this unit by name: the components' CMake target asks the
// linker for this symbol, so the registration is in every program that links
// them, and the COM runtime below needs to know none of them.
extern "C" const bool vantrel_builtin_components_registered = [] {
  RegisterComponent(u"Adodb.Stream", CreateAdodbStream);
  RegisterComponent(u"VBScript.RegExp", CreateVbsRegExp);
  RegisterComponent(u"MSScriptControl.ScriptControl", CreateScriptControl);
  return true;
}();

}  // namespace vantrel
