// "MSScriptControl.ScriptControl": a sandboxed JavaScript engine.
//
// Members: Language ("JavaScript" or "JScript", written before any code),
// AddCode(program) and Eval(text), both run in the global scope, so `var`
// and function declarations become globals; Eval gives the value of an
// expression or of the last expression statement that ran; Timeout reads
// and writes the base time budget in milliseconds.
//
// Results: a string as a string, a number as a double, a boolean as a bool,
// null as null, undefined as empty. An object (array, function, date)
// becomes the string the language's own string conversion makes of it:
// "[object Object]", "1,2,3". A thrown exception, a syntax error, an Error
// object as the value and an interrupted run all make the call fail.
// Legacy octal literals ([01], (010)) are a syntax error in this engine, in
// strict and sloppy code alike, where the language's sloppy mode takes them.
//
// Sandbox: no host objects, only the language's own globals, and the engine
// runs in a process of its own (ScriptHost), so a script that overflows the
// engine's native stack or crashes it costs that process, not the program.
// Each call runs under a budget that grows with the size of its script text,
// since compiling a large literal takes time and memory of its own
// (ScriptHostLimits.h): a short answer gets 5 s and 512 MiB, a 10 MB answer
// about 20 s and 1.6 GiB. A call over either fails and the engine stays
// usable. No text is scanned beforehand: a list too long for the engine's
// stack ends its process at once, no slower than a refusal would be. All
// calls of one component share one time budget, the largest Timeout plus
// the text allowances plus one grace period: a component that has used it
// up loses its engine.
//
// A call that loses the engine process (a crash, the memory cap of the
// process, no answer within the budget and a grace period, a broken pipe,
// a reply that breaks the protocol or is larger than the call can make)
// fails like a failed script, and the component stays without an engine:
// every later AddCode and Eval fails too, since the globals that earlier
// code made are gone. Make a new component to go on.
//
// The engine process is taken at the first AddCode or Eval, so that making
// a component costs no process until it is used. Create, call and release
// a component on one thread. Creation fails when there is no engine program
// to start; a start that fails later fails that call as a lost engine does.
#pragma once

#include <memory>

#include "platform/com/Dispatch.h"
#include "platform/components/ScriptHostLimits.h"

namespace vantrel {

std::shared_ptr<Dispatch> CreateScriptControl();

}  // namespace vantrel
