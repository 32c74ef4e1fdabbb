// The regular-expression component reached by name, as RegexObject and any
// other caller reaches it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/Com.h"
#include "platform/com/ComObject.h"
#include "support/Platform.h"

using namespace vantrel;

namespace {

class RegExpTest : public testing::Test {
 protected:
  // A component that cannot be created stops each test before it starts.
  void SetUp() override { ASSERT_TRUE(regExp.Create("VBScript.RegExp")); }

  // All four properties are written on every call, so no setting from an earlier case carries into
  // the next.
  void Set(const std::u16string& pattern, bool global = true, bool ignoreCase = false,
           bool multiline = false) {
    regExp.Put("Pattern", Variant(pattern));
    regExp.Put("Global", Variant(global));
    regExp.Put("IgnoreCase", Variant(ignoreCase));
    regExp.Put("Multiline", Variant(multiline));
  }

  // Every match as "FirstIndex:Value".
  std::vector<std::u16string> Matches(const std::u16string& subject) {
    // An Execute that yields no collection is flagged here. The loop then reads Count as 0 and
    // returns nothing.
    ComObject matches = regExp.CallObject("Execute", {Variant(subject)});
    EXPECT_FALSE(matches.IsEmpty());
    std::vector<std::u16string> found;
    int count = static_cast<int>(matches.CallNumber("Count"));
    for (int i = 0; i < count; ++i) {
      ComObject match = matches.CallObject("Item", {Variant(i)});
      found.push_back(match.Call("FirstIndex").ToWide() + u":" + match.Call("Value").ToWide());
    }
    return found;
  }

  // Declared before regExp, so it is destroyed after the component is released.
  ComEntry com;  // outlives the component
  ComObject regExp;
};

using Found = std::vector<std::u16string>;

// Notable cases: \w matches no é or Chinese character, so "café" yields "caf" and "x" sits at
// index 7. Dot skips \n and \r, which leaves the only match at 8. Without Multiline, "$" does not
// match before a trailing newline. The emoji takes two units, which puts "b" at 3. "a*" on "baaa"
// yields an empty match at 0, "aaa" at 1 and another empty match at 4.
TEST_F(RegExpTest, Semantics) {
  struct Case {
    std::u16string pattern;
    std::u16string subject;
    bool ignoreCase;
    bool multiline;
    Found found;
  } cases[] = {
      {u"<.+?>", u"<a><b>", false, false, {u"0:<a>", u"3:<b>"}},
      {u"a.*?c", u"abcabc", false, false, {u"0:abc", u"3:abc"}},
      {u"\\w+", u"caf\u00e9 \u4e2d\u6587x", false, false, {u"0:caf", u"7:x"}},
      {u"[-\\w]+", u"utf-8\">", false, false, {u"0:utf-8"}},
      {u"\"},", u"\"},\"}]", false, false, {u"0:\"},"}},
      {u"a}b{c", u"xa}b{c", false, false, {u"1:a}b{c"}},
      {u"a.b", u"a\nb a\rb a\u00e9b", false, false, {u"8:a\u00e9b"}},
      {u"[^]", u"\n", false, false, {u"0:\n"}},
      {u"^\\w+$", u"one\r\ntwo\nthree", false, true, {u"0:one", u"5:two", u"9:three"}},
      {u"^\\w+$", u"one\r\ntwo", false, false, {}},
      {u"b$", u"ab\n", false, false, {}},
      {u"ABC", u"abc", true, false, {u"0:abc"}},
      {u"ABC", u"abc", false, false, {}},
      {u"\\u4e2d.", u"\u4e2d\u6587", false, false, {u"0:\u4e2d\u6587"}},
      {u"b", u"\U0001F600ab", false, false, {u"3:b"}},
      {u"a*", u"baaa", false, false, {u"0:", u"1:aaa", u"4:"}},
      // Linux steps over a character, Windows over a UTF-16 unit.
      {u"", u"\U0001F600", false, false,
       kOnWindows ? Found{u"0:", u"1:", u"2:"} : Found{u"0:", u"2:"}},
  };
  for (const Case& c : cases) {
    // Wine's engine never ends after the empty match at the end of "baaa".
    if (UnderWine() && c.pattern == u"a*")
      continue;
    // Global is always on here; only the case and line flags vary.
    Set(c.pattern, true, c.ignoreCase, c.multiline);
    EXPECT_EQ(Matches(c.subject), c.found) << "pattern #" << (&c - cases);
  }
}

// Where PCRE2's own syntax differs from the component's.
TEST_F(RegExpTest, UnsetBackReferencesAndVerticalTabAsTheComponentReadsThem) {
  // An unset group makes its back-reference match empty, and \v stands for the vertical tab alone,
  // not for \n, \r, \f or U+2028.
  const struct {
    std::u16string pattern;
    std::u16string subject;
    Found found;
  } cases[] = {
      {u"(a)?b\\1", u"b", {u"0:b"}},
      {u"(a)?b\\1", u"aba", {u"0:aba"}},
      {u"(a)|\\1b", u"b", {u"0:b"}},
      {u"a\\v", u"a\n a\r a\f a\u2028", {}},
      {u"a\\v", u"a\n a\v", {u"3:a\v"}},
      {u"[\\v]", u"\n\r\v", {u"2:\v"}},
      {u"\\v1", u"\v1", {u"0:\v1"}},
      {u"\\\\v", u"\\v\v", {u"0:\\v"}},  // an escaped backslash, then a letter v
  };
  for (const auto& c : cases) {
    Set(c.pattern);
    EXPECT_EQ(Matches(c.subject), c.found) << "pattern #" << (&c - cases);
  }
}

// "12-a" starts at 2, and "3x-b" starts at 7 after 中 and the spaces and is four units long. Group
// 2 takes part only in the second match.
TEST_F(RegExpTest, MatchAndSubMatches) {
  Set(u"(\\d+)(x)?-(\\w)");
  ComObject matches = regExp.CallObject("Execute", {Variant(u"\u4e2d 12-a 3x-b")});
  ASSERT_EQ(matches.CallNumber("Count"), 2);
  ComObject second = matches.CallObject("Item", {Variant(1)});
  EXPECT_EQ(second.Call("Value").ToWide(), u"3x-b");
  EXPECT_EQ(second.CallNumber("FirstIndex"), 7);
  EXPECT_EQ(second.CallNumber("Length"), 4);
  ComObject groups = matches.CallObject("Item", {Variant(0)}).CallObject("SubMatches");
  EXPECT_EQ(groups.CallNumber("Count"), 3);
  EXPECT_EQ(groups.Call("Item", {Variant(0)}).ToWide(), u"12");
  EXPECT_TRUE(groups.Call("Item", {Variant(1)}).IsEmpty());  // took no part
  EXPECT_EQ(groups.Call("Item", {Variant(2)}).ToWide(), u"a");
  // A match read as a value is its text, as the component's default member.
  EXPECT_EQ(matches.Call("Item", {Variant(0)}).ToWide(), u"12-a");

  Variant out;
  Variant index[] = {Variant(2)};
  // Invoke is called directly to see the failure itself. Two matches allow only indexes 0 and 1,
  // and three groups allow only 0 to 2.
  EXPECT_FALSE(matches.Get()->Invoke(u"Item", DispatchKind::Call, index, out));
  index[0] = Variant(-1);
  EXPECT_FALSE(matches.Get()->Invoke(u"Item", DispatchKind::Call, index, out));
  index[0] = Variant(3);
  EXPECT_FALSE(groups.Get()->Invoke(u"Item", DispatchKind::Call, index, out));

  // A match or its groups still held stay on their match while others are read.
  ComObject held = matches.CallObject("Item", {Variant(0)});
  ComObject heldGroups = matches.CallObject("Item", {Variant(0)}).CallObject("SubMatches");
  EXPECT_EQ(matches.CallObject("Item", {Variant(1)}).CallText("Value"), "3x-b");
  EXPECT_EQ(held.CallText("Value"), "12-a");
  EXPECT_EQ(heldGroups.CallText("Item", {Variant(0)}), "12");
}

// With Global off, Execute stops at the first match and Replace changes only the first digit.
TEST_F(RegExpTest, GlobalFalseFindsOneAndPropertiesReadBack) {
  Set(u"\\d", /*global=*/false, /*ignoreCase=*/true);
  EXPECT_EQ(Matches(u"a1b2"), Found{u"1:1"});
  EXPECT_EQ(regExp.Call("Pattern").ToWide(), u"\\d");
  EXPECT_TRUE(regExp.CallBool("IgnoreCase"));
  EXPECT_FALSE(regExp.CallBool("Global"));
  EXPECT_EQ(regExp.CallText("Replace", {Variant(u"a1b2"), Variant(u"#")}), "a#b2");
  EXPECT_TRUE(regExp.CallBool("Test", {Variant(u"x9")}));
  EXPECT_FALSE(regExp.CallBool("Test", {Variant(u"xy")}));
}

// Each replacement acts on "[two one] [four three]". $` and $' insert the text before and after
// the match, and $$ gives one $. A reference to a group that does not exist stays literal, so with
// one group "$0" and "$2" remain and "$11" becomes group 1 followed by "1"; with eleven groups
// "$11" is the eleventh group. An unmatched group inserts nothing, and the empty pattern inserts
// at every position.
TEST_F(RegExpTest, ReplacementSyntax) {
  struct Case {
    std::u16string pattern;
    std::u16string replacement;
    std::u16string result;
  } cases[] = {
      {u"(\\w+) (\\w+)", u"$2 $1", u"[one two] [three four]"},
      {u"o", u"<$&>", u"[tw<o> <o>ne] [f<o>ur three]"},
      {u"three", u"$`|", u"[two one] [four [two one] [four |]"},
      {u"two", u"$'", u"[ one] [four three] one] [four three]"},
      {u"one", u"$$1$", u"[two $1$] [four three]"},
      {u"(o)", u"$0$2$11", u"[tw$0$2o1 $0$2o1ne] [f$0$2o1ur three]"},
      {u"(t)(w)(o)(.)(o)(n)(e)(.)(.)(.)(f)", u"$11$10$1", u"[f[tour three]"},
      {u"(x)?two", u"<$1>", u"[<> one] [four three]"},
      {u"", u"-", u"-[-t-w-o- -o-n-e-]- -[-f-o-u-r- -t-h-r-e-e-]-"},
  };
  for (const Case& c : cases) {
    Set(c.pattern);
    EXPECT_EQ(regExp.Call("Replace", {Variant(u"[two one] [four three]"), Variant(c.replacement)})
                  .ToWide(),
              c.result)
        << "pattern #" << (&c - cases);
  }
}

// The Linux engine never matches them; the platform's engine matches
// UTF-16 units, lone halves included.
TEST_F(RegExpTest, LoneSurrogatesInTheSubjectAreNeverMatched) {
  // The subject is a, a high half, b and a low half: four units in all.
  Set(u".");
  std::u16string subject = u"a";
  subject += char16_t(0xD800);
  subject += u"b";
  subject += char16_t(0xDC00);
  const Found onWindows{u"0:a", std::u16string(u"1:") + char16_t(0xD800), u"2:b",
                        std::u16string(u"3:") + char16_t(0xDC00)};
  EXPECT_EQ(Matches(subject), kOnWindows ? onWindows : (Found{u"0:a", u"2:b"}));
  Set(u"");
  // The empty pattern still gives five empty matches for the four units on both platforms.
  EXPECT_EQ(Matches(subject).size(), 5u);
}

// A failure shows as Invoke returning false with an empty result. Off Windows every case fails. On
// Windows only the unclosed group fails, "a\C" matches, and the unbounded searches are skipped.
TEST_F(RegExpTest, FailuresAreFailedCalls) {
  enum OnWindows { kFails, kMatches, kUnbounded };
  struct Case {
    std::u16string pattern;
    std::u16string subject;
    OnWindows onWindows;
  } cases[] = {
      {u"(unclosed", u"abc", kFails},
      // A single code unit could split a character; the platform's engine
      // reads "\\C" as the letter.
      {u"a\\C", u"abc", kMatches},
      // Exponential backtracking: stopped by the match limit. The
      // platform's engine has none; there such a search runs until done.
      {u"(a+)+$", std::u16string(40, u'a') + u"b", kUnbounded},
      {u"(\\w+\\s?)+$", u"a few words of an ordinary sentence that ends badly!", kUnbounded},
  };
  for (const Case& c : cases) {
    if (kOnWindows && c.onWindows == kUnbounded)
      continue;
    const bool fails = !kOnWindows || c.onWindows == kFails;
    Set(c.pattern);
    Variant out;
    Variant execute[] = {Variant(c.subject)};
    EXPECT_EQ(regExp.Get()->Invoke(u"Execute", DispatchKind::Call, execute, out), !fails)
        << "pattern #" << (&c - cases);
    // Checked right after Execute, before Replace writes into the same out.
    EXPECT_EQ(out.IsEmpty(), fails);
    Variant replace[] = {Variant(c.subject), Variant(u"x")};
    EXPECT_EQ(regExp.Get()->Invoke(u"Replace", DispatchKind::Call, replace, out), !fails);
  }
}

// A collection keeps its matches after the pattern changes and after the component itself is
// released.
TEST_F(RegExpTest, EarlierCollectionsKeepTheirMatches) {
  Set(u"\\d");
  ComObject first = regExp.CallObject("Execute", {Variant(u"1 2 3")});
  Set(u"[a-z]");
  ComObject second = regExp.CallObject("Execute", {Variant(u"xy")});
  regExp.Clear();
  EXPECT_EQ(first.CallNumber("Count"), 3);
  EXPECT_EQ(first.CallObject("Item", {Variant(2)}).CallText("Value"), "3");
  EXPECT_EQ(second.CallNumber("Count"), 2);
}

}  // namespace
