/*
 * Wraps a VBScript.RegExp component. Create sets the options and pattern, runs Execute over the
 * subject and keeps the match collection. Reads fetch a match by its 1-based number and cache that
 * match and its SubMatches, so repeated reads of one match cost one Item call. PositionOf turns
 * the component's UTF-16 indexes into GBK byte offsets: it converts the subject lazily and keeps a
 * running prefix, so reads in ascending order never re-measure from the start. The caches are
 * mutable so const readers can fill them.
 */
#include "script/RegexObject.h"

#include <algorithm>

#include "platform/codepage/CodePage.h"
#include "platform/com/Com.h"
#include "text/TextOps.h"

namespace vantrel {

RegexObject::RegexObject() = default;

// Shares the component and the match collection and copies the subject. The match and GBK caches
// start empty.
RegexObject::RegexObject(const RegexObject& other)
    : regExp(other.regExp), matches(other.matches), subject(other.subject) {}

RegexObject::~RegexObject() {
  // Everything the object holds goes before the thread leaves COM.
  ForgetMatch();
  regExp.Clear();
  matches.Clear();
  subject = Variant();
}

RegexObject RegexObject::Clone() const {
  return RegexObject(*this);
}

bool RegexObject::Create(const TextValue& pattern, const TextValue& subjectText, bool caseSensitive,
                         bool multiline, bool global, bool quoteMarker) {
  regExp.Clear();
  // Drops the old match cache and GBK subject with its prefix counters, so positions are never
  // measured against the previous subject.
  ForgetMatch();
  matches.Clear();
  subjectGbk_.reset();
  prefixChars_ = prefixBytes_ = 0;
  regExp.Create("VBScript.RegExp");
  regExp.Put("IgnoreCase", Variant(!caseSensitive));
  regExp.Put("Multiline", Variant(multiline));
  regExp.Put("Global", Variant(global));
  const TextValue& usedPattern = quoteMarker ? ReplaceText(pattern, kQuoteMarker, "\"") : pattern;
  regExp.Put("Pattern", Variant::FromText(usedPattern));
  subject = Variant::FromText(subjectText);
  matches = regExp.CallObject("Execute", {subject});
  // Execute gives an empty object only on failure; a search with no matches still returns a
  // collection and so gives true.
  return !matches.IsEmpty();
}

TextValue RegexObject::GetPattern() const {
  return regExp.CallText("Pattern");
}

TextValue RegexObject::Replace(const TextValue& replacement) const {
  return regExp.CallText("Replace", {subject, Variant::FromText(replacement)});
}

int RegexObject::MatchCount() const {
  return static_cast<int>(matches.CallNumber("Count"));
}

int RegexObject::SubMatchCount() const {
  // Reads match 1, which also makes it the cached match.
  return static_cast<int>(SubMatchesAt(1).CallNumber("Count"));
}

void RegexObject::ForgetMatch() const {
  subMatches_.Clear();
  match_.Clear();
  matchIndex_ = 0;
}

const ComObject& RegexObject::MatchAt(int matchIndex) const {
  // Reading match 2 and then its groups reuses one Item call; moving to match 3 releases match 2
  // and its SubMatches first. Item is 0-based, hence the minus one.
  if (matchIndex != matchIndex_ || match_.IsEmpty()) {
    // Let go of the last one first: a collection may then hand it out again.
    ForgetMatch();
    match_ = matches.CallObject("Item", {Variant(matchIndex - 1)});
    matchIndex_ = matchIndex;
  }
  return match_;
}

const ComObject& RegexObject::SubMatchesAt(int matchIndex) const {
  const ComObject& match = MatchAt(matchIndex);
  if (subMatches_.IsEmpty())
    subMatches_ = match.CallObject("SubMatches");
  return subMatches_;
}

TextValue RegexObject::GetMatchText(int matchIndex, int* position) const {
  const ComObject& match = MatchAt(matchIndex);
  TextValue text = match.CallText("Value");
  if (position != nullptr)
    *position = PositionOf(match, text);
  return text;
}

TextValue RegexObject::GetSubMatch(int matchIndex, int subIndex, int* position) const {
  TextValue text = SubMatchesAt(matchIndex).CallText("Item", {Variant(subIndex - 1)});
  if (position != nullptr)
    *position = PositionOf(match_, text);
  return text;
}

// The component counts UTF-16 characters; callers want a byte offset in the
// GBK subject, so the characters before the match are measured in GBK, from
// where the last position left off when that lies before.
int RegexObject::PositionOf(const ComObject& match, const TextValue& text) const {
  std::shared_ptr<const std::u16string> wide = subject.SharedWide();
  if (!subjectGbk_) {
    subjectGbk_ = WideToGbk(*wide);
    // The GBK copy stops at the first NUL, so FirstIndex is clamped to the characters before it.
    subjectChars_ = std::min(wide->find(u'\0'), wide->size());  // GBK ends at a NUL
  }
  auto firstIndex = static_cast<std::size_t>(match.CallNumber("FirstIndex"));
  if (firstIndex > subjectChars_)
    firstIndex = subjectChars_;
  // The prefix is reused only going forward. For matches at characters 10 then 25, the second
  // converts only characters 10 to 25; an earlier match restarts from 0.
  if (firstIndex < prefixChars_)
    prefixChars_ = prefixBytes_ = 0;
  const std::u16string_view between =
      std::u16string_view(*wide).substr(prefixChars_, firstIndex - prefixChars_);
  prefixBytes_ += WideToGbk(between).size();
  prefixChars_ = firstIndex;
  int found = FindText(*subjectGbk_, text, static_cast<int>(prefixBytes_) + 1,
                       regExp.CallBool("IgnoreCase"));
  // FindText takes and returns 1-based offsets, negative when not found, so this gives a 0-based
  // offset or -2.
  return found < 0 ? -2 : found - 1;
}

}  // namespace vantrel
