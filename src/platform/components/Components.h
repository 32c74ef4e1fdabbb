// The automation components this program ships. Each registers itself by
// ProgID with the COM runtime when the program starts; the build keeps the
// registration in every program that links the components.
#pragma once

#include <memory>

#include "platform/com/Dispatch.h"

namespace vantrel {

// "Adodb.Stream": a byte stream with a text view in a charset.
std::shared_ptr<Dispatch> CreateAdodbStream();
// "VBScript.RegExp": regular expressions over UTF-16 text.
std::shared_ptr<Dispatch> CreateVbsRegExp();
// "MSScriptControl.ScriptControl": a sandboxed JavaScript engine.
std::shared_ptr<Dispatch> CreateScriptControl();

}  // namespace vantrel
