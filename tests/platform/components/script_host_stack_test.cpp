// Answers that would overflow the script engine's native stack fail that
// call alone, on both systems: the engine runs in a host of its own.
#include <gtest/gtest.h>

#include "platform/com/Com.h"
#include "script/ScriptJson.h"
#include "support/StackAnswers.h"

using namespace vantrel;

namespace {

TEST(ScriptHostStack, AnswersThatOverflowTheEngineFailAndTheProgramGoesOn) {
  ComEntry com;
  ScriptJson bystander;
  ASSERT_TRUE(bystander.Parse("{\"kept\":1}"));
  ScriptJson json;
  for (const StackAnswer& answer : StackAnswers()) {
    SCOPED_TRACE(answer.name);
    if (json.Parse(answer.text)) {
      // The engine may take the deep value; reading it back fails (on
      // Linux, where serialising it is what recurses) or gives the engine's
      // own text of it, never the program's end.
#ifdef _WIN32
      json.ToJson();
#else
      EXPECT_EQ(json.ToJson(), "");
    } else {
      EXPECT_EQ(json.ToJson(), "null");
#endif
    }
    EXPECT_TRUE(json.Parse("{\"next\":[1,2]}"));
    EXPECT_EQ(json.ToJson(), "{\"next\":[1,2]}");
  }
  EXPECT_EQ(bystander.ToJson(), "{\"kept\":1}");
}

}  // namespace
