/*
 * Implements the RegExp dispatch object on PCRE2. Puts store the flags and the pattern and drop
 * the compiled code when one changes, so the next Execute, Test or Replace recompiles it lazily in
 * Compile. Search runs pcre2_match again and again under one match context, which carries the
 * limits and the object's JIT stack. It collects each match's offset pairs into a MatchSet, which
 * the match collection and Replace both read. Replace copies the unmatched stretches of the
 * subject and expands the replacement's $ codes through Substitute. A compile failure or a limit
 * hit makes Invoke return false.
 */
#include "platform/components/VbsRegExp.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/components/Components.h"
#include "platform/components/RegExpMatches.h"

namespace vantrel {

namespace {

struct CodeFree {
  void operator()(pcre2_code* p) const { pcre2_code_free(p); }
};
struct MatchDataFree {
  void operator()(pcre2_match_data* p) const { pcre2_match_data_free(p); }
};
struct MatchContextFree {
  void operator()(pcre2_match_context* p) const { pcre2_match_context_free(p); }
};
struct JitStackFree {
  void operator()(pcre2_jit_stack* p) const { pcre2_jit_stack_free(p); }
};

// The offset MatchSet stores for a group that took no part. Search refuses subjects this long, so
// no real offset can equal it.
constexpr std::uint32_t kUnset = kNoGroup;

bool IsHighSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// Appends the replacement for one match, read in the component's syntax.
void Substitute(const MatchSet& set, std::size_t match, std::u16string_view replacement,
                std::u16string& out) {
  const std::u16string& subject = *set.subject;
  const std::uint32_t* whole = set.Pair(match, 0);
  // Pair 0 is the whole match, so `groups` counts only the capturing groups.
  std::size_t groups = set.pairs - 1;
  // A $ at the end of the replacement, or before a character with no meaning, is copied as it
  // stands.
  for (std::size_t i = 0; i < replacement.size(); ++i) {
    char16_t c = replacement[i];
    if (c != u'$' || i + 1 == replacement.size()) {
      out.push_back(c);
      continue;
    }
    char16_t next = replacement[i + 1];
    if (next == u'$') {
      out.push_back(u'$');
    } else if (next == u'&') {
      // $& gives the whole match, $` the subject before it and $' the subject after it, up to its
      // end.
      out.append(subject, whole[0], whole[1] - whole[0]);
    } else if (next == u'`') {
      out.append(subject, 0, whole[0]);
    } else if (next == u'\'') {
      out.append(subject, whole[1]);
    } else if (next >= u'0' && next <= u'9') {
      // Two digits when they name a group, else one digit when it does.
      std::size_t one = next - u'0';
      bool hasTwo =
          i + 2 < replacement.size() && replacement[i + 2] >= u'0' && replacement[i + 2] <= u'9';
      std::size_t two = hasTwo ? one * 10 + (replacement[i + 2] - u'0') : 0;
      std::size_t group = 0;
      // Worked cases, with 3 groups: "$12" takes group 1 and then a literal "2". With 12 groups it
      // takes group 12. "$0" or "$5" copies the "$", and the next pass copies the digit.
      if (hasTwo && two >= 1 && two <= groups) {
        group = two;
        // This skips the second digit; the ++i at the end of the loop skips the first.
        ++i;
      } else if (one >= 1 && one <= groups) {
        group = one;
      } else {
        out.push_back(c);
        continue;
      }
      const std::uint32_t* p = set.Pair(match, group);
      // A group that took no part adds nothing.
      if (p[0] != kUnset)
        out.append(*set.groupTexts, p[0], p[1] - p[0]);
    } else {
      out.push_back(c);
      continue;
    }
    // This skips the character after the $, which has been used.
    ++i;
  }
}

// The component's "\v" is the vertical tab alone; PCRE2's is any vertical
// space, line feed included, and PCRE2 has no option to change it.
std::u16string WithVerticalTabEscapes(std::u16string_view pattern) {
  std::u16string out;
  out.reserve(pattern.size());
  // Any other escape is copied as a pair, so an escaped backslash is never read as the start of
  // "\v". For example, `\\v` stays a literal backslash followed by "v".
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == u'\\' && i + 1 < pattern.size() && pattern[i + 1] == u'v') {
      out += u"\\x0B";
      ++i;
    } else {
      out.push_back(pattern[i]);
      if (pattern[i] == u'\\' && i + 1 < pattern.size())
        out.push_back(pattern[++i]);
    }
  }
  return out;
}

class RegExp : public Dispatch {
 public:
  // If the context cannot be created, every search returns null. If the JIT stack cannot be
  // created, the context keeps PCRE2's default JIT stack.
  RegExp()
      : context_(pcre2_match_context_create(nullptr)),
        jitStack_(pcre2_jit_stack_create(kRegExpJitStackStart, kRegExpJitStackMax, nullptr)) {
    if (context_) {
      pcre2_set_match_limit(context_.get(), kRegExpMatchLimit);
      pcre2_set_depth_limit(context_.get(), kRegExpDepthLimit);
      pcre2_set_heap_limit(context_.get(), kRegExpHeapLimitKiB);
      if (jitStack_)
        pcre2_jit_stack_assign(context_.get(), nullptr, jitStack_.get());
    }
  }

  bool Invoke(std::u16string_view name, DispatchKind kind, std::span<const Variant> args,
              Variant& result) override {
    // Puts go to Put. Gets of the properties take no arguments.
    if (kind == DispatchKind::Put)
      return Put(name, args);
    if (SameName(name, u"IgnoreCase") && args.empty()) {
      result = Variant(ignoreCase_);
    } else if (SameName(name, u"Multiline") && args.empty()) {
      result = Variant(multiline_);
    } else if (SameName(name, u"Global") && args.empty()) {
      result = Variant(global_);
    } else if (SameName(name, u"Pattern") && args.empty()) {
      result = Variant(pattern_);
    } else if (SameName(name, u"Execute") && args.size() == 1) {
      std::shared_ptr<MatchSet> set = Search(args[0].SharedWide(), global_);
      if (!set)
        return false;
      result = Variant(MakeMatchCollection(set));
    } else if (SameName(name, u"Test") && args.size() == 1) {
      // Test always looks for the first match only. Execute and Replace follow Global.
      std::shared_ptr<MatchSet> set = Search(args[0].SharedWide(), false);
      if (!set)
        return false;
      result = Variant(set->Count() > 0);
    } else if (SameName(name, u"Replace") && args.size() == 2) {
      std::shared_ptr<MatchSet> set = Search(args[0].SharedWide(), global_);
      if (!set)
        return false;
      result = Variant(Replace(*set, args[1].ToWide()));
    } else {
      return false;
    }
    return true;
  }

 private:
  bool Put(std::u16string_view name, std::span<const Variant> args) {
    if (args.size() != 1)
      return false;
    bool* flag = SameName(name, u"IgnoreCase")  ? &ignoreCase_
                 : SameName(name, u"Multiline") ? &multiline_
                 : SameName(name, u"Global")    ? &global_
                                                : nullptr;
    if (flag != nullptr) {
      // The compiled code is dropped only when the value really changes, so storing the same value
      // keeps it.
      if (*flag != args[0].ToBool())
        code_.reset();
      *flag = args[0].ToBool();
      return true;
    }
    if (SameName(name, u"Pattern")) {
      pattern_ = args[0].ToWide();
      // Any pattern put drops the code, even one that does not change the pattern.
      code_.reset();
      return true;
    }
    return false;
  }

  bool Compile() {
    if (code_)
      return true;
    // A back-reference to a group that took no part matches the empty text.
    std::uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_ALT_BSUX |
                            PCRE2_ALLOW_EMPTY_CLASS | PCRE2_DOLLAR_ENDONLY |
                            PCRE2_NEVER_BACKSLASH_C | PCRE2_MATCH_UNSET_BACKREF;
    if (ignoreCase_)
      options |= PCRE2_CASELESS;
    if (multiline_)
      options |= PCRE2_MULTILINE;
    std::unique_ptr<pcre2_compile_context, void (*)(pcre2_compile_context*)> compileContext(
        pcre2_compile_context_create(nullptr), pcre2_compile_context_free);
    if (!compileContext)
      return false;
    // CR, LF and CR LF are the line breaks that "." excludes and that Multiline's "^" and "$"
    // match at.
    pcre2_set_newline(compileContext.get(), PCRE2_NEWLINE_ANYCRLF);
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    // The rewrite works on a copy, so a get of Pattern returns the pattern as it was put.
    const std::u16string pattern = WithVerticalTabEscapes(pattern_);
    code_.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options,
                              &error, &errorOffset, compileContext.get()));
    // The error code and its offset are not kept; the caller sees only false.
    if (!code_)
      return false;
    // Without JIT the interpreter runs the same pattern under the same limits.
    pcre2_jit_compile(code_.get(), PCRE2_JIT_COMPLETE);
    // The match data is sized from the pattern's groups and reused by every search on this object.
    // If it cannot be made, the code is dropped as well, so the next call tries again.
    matchData_.reset(pcre2_match_data_create_from_pattern(code_.get(), nullptr));
    if (!matchData_)
      code_.reset();
    return code_ != nullptr;
  }

  // All matches (or the first one), each search resuming after the previous
  // match and one character further after an empty one. Null on failure.
  std::shared_ptr<MatchSet> Search(std::shared_ptr<const std::u16string> subject, bool all) {
    if (!context_ || !Compile())
      return nullptr;
    auto set = std::make_shared<MatchSet>();
    set->subject = std::move(subject);
    set->groupTexts = set->subject;
    std::uint32_t captures = 0;
    pcre2_pattern_info(code_.get(), PCRE2_INFO_CAPTURECOUNT, &captures);
    // The capture count leaves out the whole match, hence the +1.
    set->pairs = captures + 1;
    const std::u16string& text = *set->subject;
    // Offsets are stored as 32-bit values; a subject of kUnset units or more would not fit.
    if (text.size() >= kUnset)
      return nullptr;
    auto subjectData = reinterpret_cast<PCRE2_SPTR>(text.data());
    PCRE2_SIZE start = 0;
    // The bound start <= size allows an empty match at the very end.
    while (start <= text.size()) {
      int rc = pcre2_match(code_.get(), subjectData, text.size(), start, 0, matchData_.get(),
                           context_.get());
      if (rc == PCRE2_ERROR_NOMATCH)
        break;
      if (rc < 0)
        return nullptr;  // a limit, or an error inside the engine
      const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(matchData_.get());
      // Each match adds 2 * pairs offsets, with groups that took no part stored as kUnset. They
      // are copied out because the next match overwrites the match data.
      for (std::size_t k = 0; k < 2 * set->pairs; ++k) {
        set->offsets.push_back(ovector[k] == PCRE2_UNSET ? kUnset
                                                         : static_cast<std::uint32_t>(ovector[k]));
      }
      if (!all)
        break;
      PCRE2_SIZE next = ovector[1];
      // After an empty match the search moves on one character, two units for a surrogate pair, so
      // it cannot repeat itself. For example, "a*" on "bb" matches empty at 0, 1 and 2, then stops
      // because next reaches the size.
      if (next <= ovector[0] || next <= start) {
        next = std::max(ovector[0], start);
        if (next >= text.size())
          break;
        bool pair =
            IsHighSurrogate(text[next]) && next + 1 < text.size() && IsLowSurrogate(text[next + 1]);
        next += pair ? 2 : 1;
      }
      start = next;
    }
    return set;
  }

  // `copied` marks the end of the last replaced match, and a match that starts before it is
  // skipped. For example, "abc" with matches [0,1) and [2,3) and the replacement "X" gives "XbX".
  static std::u16string Replace(const MatchSet& set, std::u16string_view replacement) {
    std::u16string out;
    std::size_t copied = 0;
    for (std::size_t m = 0; m < set.Count(); ++m) {
      const std::uint32_t* whole = set.Pair(m, 0);
      if (whole[0] < copied)
        continue;
      out.append(*set.subject, copied, whole[0] - copied);
      Substitute(set, m, replacement, out);
      copied = whole[1];
    }
    // This adds the tail after the last match; with no match, the result is the whole subject.
    out.append(*set.subject, copied);
    return out;
  }

  bool ignoreCase_ = false;
  bool multiline_ = false;
  bool global_ = false;
  std::u16string pattern_;
  // Null until Compile runs, and again after any put that changes a flag or sets the pattern.
  std::unique_ptr<pcre2_code, CodeFree> code_;
  std::unique_ptr<pcre2_match_data, MatchDataFree> matchData_;
  std::unique_ptr<pcre2_match_context, MatchContextFree> context_;
  std::unique_ptr<pcre2_jit_stack, JitStackFree> jitStack_;
};

}  // namespace

// Each object gets its own match context and JIT stack, so objects do not share search state.
std::shared_ptr<Dispatch> CreateVbsRegExp() {
  return std::make_shared<RegExp>();
}

}  // namespace vantrel
