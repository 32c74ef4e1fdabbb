/*
 * Serves the script host's requests on Windows by driving two system components through their
 * dispatch interfaces: a script control for AddCode and Eval, and a regular-expression object for
 * searches. PrepareScriptEngine makes one Engine, whose constructor configures and warms it.
 * ServeScripts then passes that Engine to both request callbacks. Run writes a new Timeout to the
 * control only when the call's budget differs from the last one written. Search sets the flags and
 * pattern on the regular-expression object and calls Replace, Test or Execute. It then flattens a
 * match collection into offset pairs and collected group text.
 */
#include "platform/components/ScriptEngine.h"

#include <array>
#include <memory>
#include <string>

#include "platform/com/Com.h"
#include "platform/com/SystemDispatch_win.h"
#include "platform/components/ScriptHostLimits.h"

namespace vantrel {

namespace {

class Engine {
 public:
  Engine() {
    control = CreateSystemComponent(u"MSScriptControl.ScriptControl");
    regExp = CreateSystemComponent(u"VBScript.RegExp");
    // The regular-expression object is optional: without it only Search fails, while a missing
    // script control leaves the engine not Ready.
    if (control == nullptr)
      return;
    // No dialog, ever; only objects safe for untrusted script; then the
    // language, which starts the engine.
    if (!Put(u"AllowUI", Variant(false)) || !Put(u"UseSafeSubset", Variant(true)) ||
        !Put(u"Language", Variant(u"JScript"))) {
      // Clearing control on any failed setting makes Ready report false, and ServeScripts then
      // exits with 1.
      control = nullptr;
      return;
    }
    // The first run pays the engine's own set-up; a spare has it done.
    Variant warm;
    // Both the warm-up's result and its success are ignored; a failure here leaves the engine
    // Ready.
    Invoke(u"Eval",
           Variant(u"(function(){var o={a:[1,'x',null,true]},s='';for(var k in o)"
                   u"s+=k+typeof o[k];return s+String(o.a)})()"),
           warm);
  }

  bool Ready() const { return control != nullptr; }

  // A search of the regular-expression component, made here where only the
  // host's budget bounds it.
  bool Search(const RegExpSearch& search, RegExpFound& found) {
    if (regExp == nullptr)
      return false;
    Variant ignored;
    const Variant flags[] = {Variant(search.ignoreCase), Variant(search.multiline),
                             Variant(search.global), Variant(search.pattern)};
    const char16_t* names[] = {u"IgnoreCase", u"Multiline", u"Global", u"Pattern"};
    // All four properties are written before every search, since the one object serves every
    // search and would otherwise keep an earlier search's settings.
    for (int i = 0; i < 4; ++i) {
      if (!regExp->Invoke(names[i], DispatchKind::Put, std::span(&flags[i], 1), ignored))
        return false;
    }
    // The subject Variant spans the whole shared string, from offset 0 to its size.
    const Variant subject(search.subject, 0, search.subject->size());
    if (search.kind == RegExpSearch::Kind::Replace) {
      const Variant args[] = {subject, Variant(search.replacement)};
      Variant replaced;
      if (!regExp->Invoke(u"Replace", DispatchKind::Call, args, replaced))
        return false;
      found.replaced = std::move(replaced).TakeWide();
      return true;
    }
    Variant result;
    if (search.kind == RegExpSearch::Kind::Test) {
      if (!regExp->Invoke(u"Test", DispatchKind::Call, std::span(&subject, 1), result))
        return false;
      if (result.ToBool())
        found.offsets = {0, 0};
      return true;
    }
    if (!regExp->Invoke(u"Execute", DispatchKind::Call, std::span(&subject, 1), result) ||
        result.Object() == nullptr)
      return false;
    return ReadMatches(*result.Object(), found);
  }

  bool Run(const ScriptRequest& request, Variant& result) {
    result = Variant();
    // The engine stops a run itself at its budget; the program's deadline
    // stays the last word where it does not.
    const auto budget = static_cast<int>(ScriptCallBudget(request).count());
    // timeout holds the last value written, so an unchanged budget costs no Put; a failed Put
    // fails the run without touching the cache.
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
  static bool Number(Dispatch& object, std::u16string_view name, std::uint32_t& value) {
    Variant read;
    if (!object.Invoke(name, DispatchKind::Call, {}, read))
      return false;
    value = static_cast<std::uint32_t>(read.ToNumber());
    return true;
  }

  static bool ReadMatches(Dispatch& matches, RegExpFound& found) {
    std::uint32_t count = 0;
    if (!Number(matches, u"Count", count))
      return false;
    for (std::uint32_t i = 0; i < count; ++i) {
      Variant match;
      const Variant index(static_cast<int>(i));
      if (!matches.Invoke(u"Item", DispatchKind::Call, std::span(&index, 1), match) ||
          match.Object() == nullptr)
        return false;
      std::uint32_t first = 0;
      std::uint32_t length = 0;
      Variant groups;
      std::uint32_t groupCount = 0;
      if (!Number(*match.Object(), u"FirstIndex", first) ||
          !Number(*match.Object(), u"Length", length) ||
          !match.Object()->Invoke(u"SubMatches", DispatchKind::Call, {}, groups) ||
          groups.Object() == nullptr || !Number(*groups.Object(), u"Count", groupCount))
        return false;
      // The first match fixes the number of pairs per match; a later match with a different group
      // count fails the whole read, because the offsets use one stride for every match.
      if (i == 0)
        found.pairs = groupCount + 1;
      if (groupCount + 1 != found.pairs)
        return false;
      found.offsets.push_back(first);
      found.offsets.push_back(first + length);
      for (std::uint32_t j = 0; j < groupCount; ++j) {
        Variant group;
        const Variant at(static_cast<int>(j));
        if (!groups.Object()->Invoke(u"Item", DispatchKind::Call, std::span(&at, 1), group))
          return false;
        // An empty group value, a group that took no part, is stored as kNoGroup at both ends.
        if (group.IsEmpty()) {
          found.offsets.push_back(kNoGroup);
          found.offsets.push_back(kNoGroup);
          continue;
        }
        // Group texts are appended one after another to groupTexts, and each group's offsets point
        // into that text, not into the subject: groups "ab" then "c" give pairs 0,2 and 2,3.
        const auto start = static_cast<std::uint32_t>(found.groupTexts.size());
        found.groupTexts += group.ToWide();
        found.offsets.push_back(start);
        found.offsets.push_back(static_cast<std::uint32_t>(found.groupTexts.size()));
      }
    }
    return true;
  }

  bool Put(std::u16string_view name, const Variant& value) {
    Variant ignored;
    return control->Invoke(name, DispatchKind::Put, std::span(&value, 1), ignored);
  }

  bool Invoke(std::u16string_view name, const Variant& argument, Variant& result) {
    return control->Invoke(name, DispatchKind::Call, std::span(&argument, 1), result);
  }

  ComEntry com;  // first in, last out: the components need COM
  std::shared_ptr<Dispatch> control;
  std::shared_ptr<Dispatch> regExp;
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
  // Without a script control the host exits with 1 before serving any request.
  if (!engine.Ready())
    return 1;
  return ServeScriptRequests(
      channel, kMaxScriptRequestBytes,
      [&](const ScriptRequest& request, Variant& result) { return engine.Run(request, result); },
      [&](const RegExpSearch& search, RegExpFound& found) { return engine.Search(search, found); });
}

}  // namespace vantrel
