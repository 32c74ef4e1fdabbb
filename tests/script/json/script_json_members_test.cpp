// Member access and editing by path on one small document.
#include <gtest/gtest.h>

#include "platform/com/Com.h"
#include "script/ScriptJson.h"
#include "support/Platform.h"

using namespace vantrel;

namespace {

// Each test gets its own ScriptJson, parsed from kDocument in SetUp; the ASSERT ends the test
// before any expectation if parsing fails.
class ScriptJsonMembers : public testing::Test {
 protected:
  void SetUp() override {
    json = std::make_unique<ScriptJson>();
    ASSERT_TRUE(json->Parse(kDocument));
  }

  // One top-level member of each kind (an object holding an array, a string, a number, a boolean,
  // null), so the five keys a, s, n, t, z appear in this order in counts and key lists.
  static constexpr const char* kDocument =
      "{\"a\":{\"b\":[1,2,3]},\"s\":\"text\",\"n\":1.5,\"t\":true,\"z\":null}";
  // It is declared before json because members are destroyed in reverse order of declaration;
  // placing it after json would end it first.
  ComEntry com;  // outlives the object
  std::unique_ptr<ScriptJson> json;
};

TEST_F(ScriptJsonMembers, GetTextReadsEveryKind) {
  struct Case {
    const char* path;
    bool asJson;
    const char* text;
  };
  // In text form true reads as "-1", while null and a missing member both read as empty. An object
  // reads as "[object Object]" unless JSON form is asked for.
  const Case cases[] = {
      {"a.b[1]", false, "2"},
      {"n", false, "1.5"},
      {"t", false, "-1"},
      {"s", false, "text"},
      {"z", false, ""},
      {"missing", false, ""},
      {"a", true, "{\"b\":[1,2,3]}"},
      {"s", true, "\"text\""},
      {"a.c.d", true, ""},  // through a member that does not exist
      {"a", false, "[object Object]"},
      // A leading "[" reaches the document but never the number format.
      {"[\"n\"]", false, "1.5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(json->GetText(c.path, c.asJson), c.text) << c.path;
  }
  // GetNumber of a string gives 0, and element indexes start at 0: index 1 of [1,2,3] is "2".
  EXPECT_EQ(json->GetMemberJson("a.b"), "[1,2,3]");
  EXPECT_EQ(json->GetNumber("a.b[2]"), 3);
  EXPECT_EQ(json->GetNumber("s"), 0);
  EXPECT_EQ(json->GetElementText(1, "a.b"), "2");
  EXPECT_EQ(json->GetElementText(0, "a.b", true), "1");
}

// Numbers print with at most 13 significant digits: 1/3 gives thirteen 3s. 123456789012345 has
// fifteen digits, so it switches to exponent form and keeps thirteen of them.
TEST_F(ScriptJsonMembers, NumbersReadBackInThirteenDigits) {
  json->SetNumber("n", 0.25);
  EXPECT_EQ(json->GetNumber("n"), 0.25);
  EXPECT_EQ(json->GetText("n"), "0.25");
  json->SetNumber("n", 1.0 / 3);
  EXPECT_EQ(json->GetText("n"), "0.3333333333333");
  json->SetNumber("n", 1e21);
  EXPECT_EQ(json->GetText("n"), "1e+21");
  json->SetNumber("big", 123456789012345.0);
  EXPECT_EQ(json->GetText("big"), "1.234567890123e+14");
}

TEST_F(ScriptJsonMembers, CountTypeOfAndListKeys) {
  // Count of an object counts its own members: "a" holds only b, the root holds five.
  EXPECT_EQ(json->Count("a.b"), 3);
  EXPECT_EQ(json->Count("a"), 1);
  EXPECT_EQ(json->Count(), 5);
  // The loader's correction of 2 applies to a target that visits nothing.
  EXPECT_EQ(json->Count("missing"), -2);

  struct Case {
    const char* path;
    int type;
  };
  const Case cases[] = {
      {"a", kJsonObject},     {"a.b", kJsonArray}, {"s", kJsonString},
      {"n", kJsonNumber},     {"t", kJsonBool},    {"z", kJsonNull},
      {"missing", kJsonNull}, {"[0]", kJsonOther},  // cannot be evaluated in the dotted join
      {"", kJsonObject},
  };
  for (const Case& c : cases) EXPECT_EQ(json->TypeOf(c.path), c.type) << c.path;

  // Seeded with "stale" to show that ListKeys replaces the list rather than appending to it.
  TextArray keys{"stale"};
  EXPECT_EQ(json->ListKeys(keys), 5);
  EXPECT_EQ(keys, (TextArray{"a", "s", "n", "t", "z"}));
  EXPECT_EQ(json->ListKeys(keys, "a.b"), 3);
  EXPECT_EQ(keys, (TextArray{"0", "1", "2"}));
  // A path into a string has no keys, so the list comes back empty with a count of 0.
  EXPECT_EQ(json->ListKeys(keys, "s.x"), 0);
  EXPECT_TRUE(keys.Empty());
}

TEST_F(ScriptJsonMembers, ListKeysRemovesTheAddedNamesEvenInsideLongerNames) {
  // A key holding the added name loses that part even in the middle: "mytoJSONString,x" reads back
  // as "myx".
  ASSERT_TRUE(json->Parse("{\"mytoJSONString,x\":1,\"k\":2}"));
  TextArray keys;
  EXPECT_EQ(json->ListKeys(keys), 2);
  EXPECT_EQ(keys, (TextArray{"myx", "k"}));
}

TEST_F(ScriptJsonMembers, EmptyContainersCountZero) {
  json->Reset(kJsonObject);
  EXPECT_EQ(json->Count(), 0);
  json->Reset(kJsonArray);
  EXPECT_EQ(json->Count(), 0);
  EXPECT_EQ(json->ToJson(), "[]");
}

// A member that exists but holds null, like "z", counts as absent here.
TEST_F(ScriptJsonMembers, HasMemberIsFalseForMissingAndNull) {
  EXPECT_TRUE(json->HasMember("a.b"));
  EXPECT_FALSE(json->HasMember("a.c"));
  EXPECT_FALSE(json->HasMember("z"));
  EXPECT_FALSE(json->HasMember("a.c.d"));
  json->DeleteMember("s");
  EXPECT_FALSE(json->HasMember("s"));
  EXPECT_EQ(json->ToJson(), "{\"a\":{\"b\":[1,2,3]},\"n\":1.5,\"t\":true,\"z\":null}");
}

TEST_F(ScriptJsonMembers, SetMemberInStringAndJsonForm) {
  json->SetMember("x", "0042");
  EXPECT_EQ(json->TypeOf("x"), kJsonString);
  EXPECT_EQ(json->GetText("x"), "0042");
  // An empty text in JSON form becomes an empty object. Single-quoted strings and unquoted keys
  // are accepted and written back with double quotes.
  json->SetMember("y", "", true);
  EXPECT_EQ(json->GetMemberJson("y"), "{}");
  json->SetMember("y", "[1,{\"k\":'v'}]", true);
  EXPECT_EQ(json->GetMemberJson("y"), "[1,{\"k\":\"v\"}]");
  json->SetMemberJson("a.b", "{c:1}");
  EXPECT_EQ(json->GetMemberJson("a"), "{\"b\":{\"c\":1}}");
  // Escapes in string form are the script's own.
  json->SetMember("e", "tab\\there");
  EXPECT_EQ(json->GetText("e"), "tab\there");
}

TEST_F(ScriptJsonMembers, TextsTheEngineRejectsChangeNothing) {
  // Every call below is one the engine refuses, so the serialized document must be byte-for-byte
  // what it was.
  const TextValue before = json->ToJson();
  json->SetMember("s", "it's");
  // A line break inside a string literal: Wine's engine takes it.
  if (!UnderWine())
    json->SetMember("s", "two\nlines");
  json->SetMember("", "v");
  json->SetMember("missing.x", "v");
  json->SetNumber("", 1);
  json->DeleteMember("");
  json->SetMemberJson("s", "{broken");
  EXPECT_EQ(json->ToJson(), before);
  EXPECT_EQ(json->GetText("s"), "text");
}

TEST_F(ScriptJsonMembers, PushTurnsANonArrayIntoAnArray) {
  // The string "text" is replaced, not kept as the first element: the new array holds only
  // "first".
  json->Push("first", "s");
  EXPECT_EQ(json->GetMemberJson("s"), "[\"first\"]");
  json->Push("{\"k\":1}", "s", true);
  EXPECT_EQ(json->GetMemberJson("s"), "[\"first\",{\"k\":1}]");
  json->Push("4", "a.b", true);
  EXPECT_EQ(json->Count("a.b"), 4);
  // With no path the whole document becomes an array.
  json->Push("only");
  EXPECT_EQ(json->ToJson(), "[\"only\"]");
}

TEST_F(ScriptJsonMembers, ElementsOfAnArrayDocument) {
  ASSERT_TRUE(json->Parse("[\"x\",\"y\"]"));
  json->RemoveElement(0);
  EXPECT_EQ(json->ToJson(), "[\"y\"]");
  // Setting index 4 of a one-element array raises length to 5. The gaps serialize as null, but
  // Count sees only the two filled slots.
  json->SetElement(4, "e");
  EXPECT_EQ(json->GetNumber("length"), 5);
  EXPECT_EQ(json->Count(), 2);  // a for-in skips the gaps
  EXPECT_EQ(json->ToJson(), "[\"y\",null,null,null,\"e\"]");
  json->SetElement(1, "{\"k\":[1]}", true);
  EXPECT_EQ(json->GetElementText(1, "", true), "{\"k\":[1]}");
  EXPECT_EQ(json->GetElementText(4), "e");
  EXPECT_EQ(json->GetElementText(2), "");
}

TEST_F(ScriptJsonMembers, ResetSetRootAndClear) {
  json->Reset(kJsonArray);
  EXPECT_EQ(json->ToJson(), "[]");
  // A type value cast from 3 gives an empty array here, while kJsonNull gives an empty object.
  json->Reset(static_cast<JsonType>(3));
  EXPECT_EQ(json->ToJson(), "[]");
  json->Reset(kJsonNull);
  EXPECT_EQ(json->ToJson(), "{}");
  json->SetRoot("plain");
  EXPECT_EQ(json->ToJson(), "\"plain\"");
  json->SetRoot("[1,2]", true);
  EXPECT_EQ(json->Count(), 2);
  json->Clear();
  EXPECT_EQ(json->ToJson(), "{}");
}

TEST_F(ScriptJsonMembers, ObjectsTakenOutAreIndependentCopies) {
  // The copy and the document do not share state in either direction: edits to a leave the
  // document alone, and setting a.b[0] to 9 leaves a at [1,2,3].
  ScriptJson a = json->GetObject("a");
  EXPECT_EQ(a.ToJson(), "{\"b\":[1,2,3]}");
  a.SetMember("added", "1");
  a.RemoveElement(0);
  EXPECT_EQ(json->GetMemberJson("a"), "{\"b\":[1,2,3]}");
  json->SetNumber("a.b[0]", 9);
  EXPECT_EQ(a.GetMemberJson("b"), "[1,2,3]");

  ScriptJson element = json->GetElementObject(2, "a.b");
  EXPECT_EQ(element.ToJson(), "3");
  // A missing path yields an object that serializes to empty text, while a bracketed path reaches
  // "a" and sees the 9 written above.
  EXPECT_EQ(json->GetObject("missing").ToJson(), "");
  EXPECT_EQ(json->GetObject("[\"a\"]").ToJson(), "{\"b\":[9,2,3]}");
}

}  // namespace
