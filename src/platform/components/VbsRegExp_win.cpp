// "VBScript.RegExp" on Windows: the system's component, run in a script host
// (ScriptHost.h). Its engine has no backtracking limit, and the subjects it
// searches are answers from the network: in the host, a search that runs
// past the host's budget ends with the host, as a script does. The
// properties are kept here; each search sends pattern, flags and subject to
// the host, which runs the component's own Execute, Test or Replace, and the
// matches come back as places and group texts.
//
// A search that loses its host fails, and so does every later one of the
// object, as with the script control. The host is taken at the first search.
#include <memory>
#include <string>

#include "platform/components/Components.h"
#include "platform/components/RegExpMatches.h"
#include "platform/components/ScriptHost.h"

namespace vantrel {

namespace {

class HostedRegExp : public Dispatch {
 public:
  bool Invoke(std::u16string_view name, DispatchKind kind, std::span<const Variant> args,
              Variant& result) override {
    if (kind == DispatchKind::Put)
      return Put(name, args);
    if (kind != DispatchKind::Call)
      return false;
    if (args.empty()) {
      if (SameName(name, u"IgnoreCase"))
        result = Variant(settings.ignoreCase);
      else if (SameName(name, u"Multiline"))
        result = Variant(settings.multiline);
      else if (SameName(name, u"Global"))
        result = Variant(settings.global);
      else if (SameName(name, u"Pattern"))
        result = Variant(settings.pattern);
      else
        return false;
      return true;
    }
    RegExpSearch search = settings;
    search.subject = args[0].SharedWide();
    if (SameName(name, u"Execute") && args.size() == 1)
      search.kind = RegExpSearch::Kind::Execute;
    else if (SameName(name, u"Test") && args.size() == 1)
      search.kind = RegExpSearch::Kind::Test;
    else if (SameName(name, u"Replace") && args.size() == 2)
      search.kind = RegExpSearch::Kind::Replace;
    else
      return false;
    if (search.kind == RegExpSearch::Kind::Replace)
      search.replacement = args[1].ToWide();
    RegExpFound found;
    if (!Search(search, found))
      return false;
    if (search.kind == RegExpSearch::Kind::Replace) {
      result = Variant(std::move(found.replaced));
    } else if (search.kind == RegExpSearch::Kind::Test) {
      result = Variant(!found.offsets.empty());
    } else {
      auto set = std::make_shared<MatchSet>();
      set->subject = std::move(search.subject);
      set->groupTexts = std::make_shared<const std::u16string>(std::move(found.groupTexts));
      set->pairs = found.pairs;
      set->offsets = std::move(found.offsets);
      result = Variant(MakeMatchCollection(std::move(set)));
    }
    return true;
  }

 private:
  bool Put(std::u16string_view name, std::span<const Variant> args) {
    if (args.size() != 1)
      return false;
    if (SameName(name, u"IgnoreCase"))
      settings.ignoreCase = args[0].ToBool();
    else if (SameName(name, u"Multiline"))
      settings.multiline = args[0].ToBool();
    else if (SameName(name, u"Global"))
      settings.global = args[0].ToBool();
    else if (SameName(name, u"Pattern"))
      settings.pattern = args[0].ToWide();
    else
      return false;
    return true;
  }

  bool Search(const RegExpSearch& search, RegExpFound& found) {
    if (!taken) {
      taken = true;
      host = ScriptHost::Take();
    }
    if (host == nullptr)
      return false;
    ScriptHost::Outcome outcome = host->Search(search, found);
    if (outcome == ScriptHost::Outcome::Lost)
      host.reset();
    return outcome == ScriptHost::Outcome::Ran;
  }

  RegExpSearch settings;
  bool taken = false;
  std::unique_ptr<ScriptHost> host;  // null once the host is lost
};

}  // namespace

std::shared_ptr<Dispatch> CreateVbsRegExp() {
  if (!ScriptHost::Available())
    return nullptr;
  return std::make_shared<HostedRegExp>();
}

}  // namespace vantrel
