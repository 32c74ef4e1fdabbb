// The automation components this program ships, and their registration with
// the COM runtime by ProgID. A program calls RegisterBuiltInComponents once,
// at the top of main(): until then none of these ProgIDs can be created (on
// Windows the system's own component of that name would be made instead).
#pragma once

#include <memory>

#include "platform/com/Dispatch.h"

namespace vantrel {

// Registers the three components below; calling it again changes nothing.
void RegisterBuiltInComponents();

// "Adodb.Stream": a byte stream with a text view in a charset.
std::shared_ptr<Dispatch> CreateAdodbStream();
// "VBScript.RegExp": regular expressions over UTF-16 text.
std::shared_ptr<Dispatch> CreateVbsRegExp();
// "MSScriptControl.ScriptControl": a sandboxed JavaScript engine.
std::shared_ptr<Dispatch> CreateScriptControl();

}  // namespace vantrel
