// What the program allows a script host whatever it says: one time budget
// across a host's calls with the grace period once, and the largest reply
// each request can be answered with.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/components/ScriptHostLimits.h"

using namespace vantrel;
using std::chrono::milliseconds;

namespace {

ScriptRequest Request(bool wantValue, std::size_t textChars, int budgetMs = kScriptBudgetMs) {
  return ScriptRequest{wantValue, budgetMs, std::u16string(textChars, u'1')};
}

TEST(ScriptHostLimits, CallsShareOneBudgetAndTheGraceOnce) {
  ScriptHostLimits limits;
  const milliseconds grace(kScriptGraceMs);
  // A first call may take its own budget and the grace period.
  EXPECT_EQ(limits.Admit(Request(true, 10)), milliseconds(kScriptBudgetMs) + grace);
  limits.Spend(milliseconds(kScriptBudgetMs - 100));
  // What is left of the host's budget, not a fresh budget and grace.
  EXPECT_EQ(limits.Admit(Request(true, 10)), milliseconds(100) + grace);
  limits.Spend(milliseconds(100) + grace);
  EXPECT_LE(limits.Admit(Request(true, 10)).count(), 0);
  // A large text brings its own allowance, as the host gives it.
  const std::size_t mib = 1 << 20;
  const auto allowance = milliseconds(kScriptBudgetMsPerMiB * 4);
  EXPECT_EQ(limits.Admit(Request(false, 2 * mib)), allowance);
  // The largest base budget asked counts, once.
  ScriptHostLimits raised;
  raised.Admit(Request(true, 0, 1000));
  raised.Spend(milliseconds(900));
  EXPECT_EQ(raised.Admit(Request(true, 0, 3000)), milliseconds(2100) + grace);
}

TEST(ScriptHostLimits, AReplyIsNoLargerThanItsRequestCanMake) {
  ScriptHostLimits limits;
  const ScriptRequest code = Request(false, 100);
  limits.Admit(code);
  // Code asked for no value: a tag, or a tag and a number at most.
  EXPECT_EQ(limits.ReplyBound(code), 1 + sizeof(double));
  const ScriptRequest small = Request(true, 100);
  limits.Admit(small);
  EXPECT_EQ(limits.ReplyBound(small), 1 + ScriptCallMemoryCap(small));
  // A value a large call made may come back from a later small one.
  const ScriptRequest large = Request(false, 1 << 20);
  limits.Admit(large);
  limits.Admit(small);
  EXPECT_EQ(limits.ReplyBound(small), 1 + ScriptCallMemoryCap(large));
  // Never past the frame's own limit.
  limits.Admit(Request(false, 8 << 20));
  EXPECT_EQ(limits.ReplyBound(small), kMaxScriptFrameBytes);
}

TEST(ScriptHostLimits, AValueWhereNoneWasAskedBreaksTheProtocol) {
  bool ok = false;
  Variant value;
  const std::string text = EncodeScriptReply(true, Variant(std::u16string(u"x")));
  EXPECT_TRUE(DecodeScriptReplyTo(Request(true, 1), text, ok, value));
  EXPECT_FALSE(DecodeScriptReplyTo(Request(false, 1), text, ok, value));
  EXPECT_TRUE(
      DecodeScriptReplyTo(Request(false, 1), EncodeScriptReply(true, Variant()), ok, value));
  EXPECT_FALSE(DecodeScriptReplyTo(Request(true, 1), "Z", ok, value));
}

// A search's answer points into the subject and the group texts: a host
// that points anywhere else has broken the protocol.
TEST(ScriptHostLimits, ASearchAnswerStaysInsideItsTexts) {
  using Kind = RegExpSearch::Kind;
  RegExpSearch search{Kind::Execute, true, false, true, u"(a)(b)?", u"", nullptr};
  search.subject = std::make_shared<const std::u16string>(u"xaax");
  RegExpSearch decoded;
  ASSERT_TRUE(DecodeRegExpSearch(EncodeRegExpSearch(search), decoded));
  EXPECT_EQ(decoded.pattern, search.pattern);
  EXPECT_EQ(*decoded.subject, *search.subject);
  EXPECT_TRUE(decoded.ignoreCase && !decoded.multiline && decoded.global);

  struct Case {
    const char* name;
    std::vector<std::uint32_t> offsets;
    std::u16string groupTexts;
    bool kept;
  };
  const Case cases[] = {
      {"two matches, a group each, one group unset",
       {1, 2, 0, 1, kNoGroup, kNoGroup, 2, 3, 1, 2, kNoGroup, kNoGroup},
       u"aa",
       true},
      {"a match past the subject", {3, 5, 0, 1, kNoGroup, kNoGroup}, u"a", false},
      {"a match that ends before it starts", {2, 1, 0, 1, kNoGroup, kNoGroup}, u"a", false},
      {"a group past its texts", {1, 2, 0, 2, kNoGroup, kNoGroup}, u"a", false},
      {"a whole match that took no part",
       {kNoGroup, kNoGroup, 0, 1, kNoGroup, kNoGroup},
       u"a",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RegExpFound found;
    found.pairs = 3;
    found.offsets = c.offsets;
    found.groupTexts = c.groupTexts;
    const std::string reply = EncodeRegExpFound(true, Kind::Execute, found);
    bool ok = false;
    RegExpFound read;
    EXPECT_EQ(DecodeRegExpFound(reply, Kind::Execute, search.subject->size(), ok, read), c.kept);
    if (c.kept) {
      EXPECT_TRUE(ok);
      EXPECT_EQ(read.offsets, c.offsets);
      EXPECT_EQ(read.groupTexts, c.groupTexts);
    }
    // A count that promises more than the frame holds.
    std::string cut = reply.substr(0, reply.size() - 2 * c.groupTexts.size() - 4);
    EXPECT_FALSE(DecodeRegExpFound(cut, Kind::Execute, search.subject->size(), ok, read));
  }
}

}  // namespace
