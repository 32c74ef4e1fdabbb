/*
 * Hands out the system's own VBScript.RegExp component as the regular-expression object.
 */
#include "platform/com/windows/SystemDispatch.h"
#include "platform/components/Components.h"

namespace vantrel {

std::shared_ptr<Dispatch> CreateVbsRegExp() {
  return CreateSystemComponent(u"VBScript.RegExp");
}

}  // namespace vantrel
