// The loader script: its pieces, in order, and what the JSON object relies
// on when an engine runs it.
#include <gtest/gtest.h>

#include <string>

#include "platform/com/Com.h"
#include "platform/com/ComObject.h"
#include "script/loader.h"

using namespace vantrel;

namespace {

// The script must begin with get__count, then json2, then toJSONString and parseJSON inside
// json2's closing wrapper.
TEST(LoaderScript, IsOneLineOfTheThreePiecesInOrder) {
  const std::string script(LoaderScript());
  // i starts at -2 because every for-in also visits the two methods added to Object.prototype, as
  // the second test shows.
  const std::string count = "function get__count(c){var i=-2;for(v in c)i++;return i}";
  // Neither CR nor LF may appear, because the script must be a single line.
  EXPECT_EQ(script.find('\n'), std::string::npos);
  EXPECT_EQ(script.find('\r'), std::string::npos);
  EXPECT_EQ(script.find("sourceMappingURL"), std::string::npos);
  // rfind at position 0 checks only whether the script starts with count.
  ASSERT_EQ(script.rfind(count, 0), 0u);
  // json2 follows at once, then the two methods inside its closing wrapper.
  EXPECT_EQ(script.find("\"object\"!=typeof JSON&&(JSON={})"), count.size());
  std::size_t stringify = script.find("JSON.stringify=function");
  std::size_t toJsonString = script.find("Object.prototype.toJSONString=function");
  std::size_t parseJson = script.find("Object.prototype.parseJSON=function");
  ASSERT_NE(stringify, std::string::npos);
  ASSERT_NE(toJsonString, std::string::npos);
  ASSERT_NE(parseJson, std::string::npos);
  EXPECT_LT(stringify, toJsonString);
  EXPECT_LT(toJsonString, parseJson);
  // The script ends by closing and calling the wrapper that holds the two methods.
  EXPECT_EQ(script.substr(script.size() - 4), "}();");
}

TEST(LoaderScript, EveryForInVisitsExactlyTheTwoAddedNamesAfterOwnMembers) {
  // Keeps COM entered for as long as the engine is in use.
  const ComEntry com;
  ComObject engine;
  ASSERT_TRUE(engine.Create("MSScriptControl.ScriptControl"));
  engine.Put("Language", Variant::FromText("JavaScript"));
  // An empty result from AddCode is taken as success.
  ASSERT_TRUE(engine.Call("AddCode", {Variant::FromText(TextValue(LoaderScript()))}).IsEmpty());
  auto eval = [&](const char* text) { return engine.CallText("Eval", {Variant::FromText(text)}); };
  // '%' is replaced by the value to enumerate; each visited name is followed by a comma.
  const char* visit = "var s=''; for (var k in %) {s=s+k+','; } s";
  auto names = [&](const std::string& value) {
    std::string text = visit;
    text.replace(text.find('%'), 1, value);
    return eval(text.c_str());
  };
  EXPECT_EQ(names("{}"), "toJSONString,parseJSON,");
  EXPECT_EQ(names("[7,8]"), "0,1,toJSONString,parseJSON,");
  // Own members come first in insertion order (b, then a), then the two added names.
  EXPECT_EQ(names("({b:1,a:2})"), "b,a,toJSONString,parseJSON,");
  EXPECT_EQ(eval("get__count({})"), "0");
  // Three elements plus the two added names make five visits, and starting at -2 gives 3.
  EXPECT_EQ(eval("get__count([1,2,3])"), "3");
  EXPECT_EQ(eval("get__count({a:1})"), "1");
  // The methods call the engine's JSON with the value and the filter.
  EXPECT_EQ(eval("({a:1,b:2}).toJSONString(function(k,v){return k=='a'?undefined:v})"),
            "{\"b\":2}");
  // parseJSON is checked only for existence; it is not called here.
  EXPECT_EQ(eval("typeof Object.prototype.parseJSON"), "function");
}

}  // namespace
