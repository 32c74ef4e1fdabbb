/*
 * Registers each built-in component's factory under its ProgID, so creating these names through
 * COM yields this program's objects.
 */
#include "platform/components/Components.h"

#include "platform/com/Com.h"

namespace vantrel {

void RegisterBuiltInComponents() {
  RegisterComponent(u"Adodb.Stream", CreateAdodbStream);
  RegisterComponent(u"VBScript.RegExp", CreateVbsRegExp);
  RegisterComponent(u"MSScriptControl.ScriptControl", CreateScriptControl);
}

}  // namespace vantrel
