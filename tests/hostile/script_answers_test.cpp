// Trace answers that are hostile script: a loop, an allocation without end,
// 50 MB of data, answers that overflow the engine's native stack. The JSON
// object gives up within its budget and works again at once; a whole query
// on such an answer ends, with whatever events it held, and shows "no
// company".
#include <gtest/gtest.h>

#include <string>

#include "app/MemoryWindow.h"
#include "app/TrackingQuery.h"
#include "hostile/Hostile.h"
#include "platform/components/ScriptControl.h"
#include "script/ScriptJson.h"
#include "support/StackAnswers.h"
#include "support/TestServer.h"

using namespace vantrel;

namespace {

struct HostileScript {
  const char* name;
  std::string answer;
};

// A JSONP answer of about 50 MB: valid data inside a callback the engine
// does not define.
std::string FiftyMegabyteAnswer() {
  std::string answer = "_jqjsp({\"status\":0,\"data\":[";
  const std::string record = "{\"time\":\"2024-05-01 16:30:00\",\"context\":\"padding padding\"},";
  while (answer.size() < 50'000'000) answer += record;
  answer.back() = ']';
  return answer + "})";
}

// About 50 MB of distinct numbers, as many literals as a script can hold.
std::string FiftyMegabytesOfNumbers() {
  std::string answer = "_jqjsp([";
  for (int i = 0; answer.size() < 50'000'000; ++i) answer += std::to_string(i) + ".25,";
  return answer + "0])";
}

const std::vector<HostileScript>& HostileScripts() {
  static const std::vector<HostileScript> scripts = {
      {"loop", "_jqjsp((function(){for(;;){}})())"},
      {"allocation without end",
       "_jqjsp((function(){var a=[];for(var i=0;;i++){a.push(new Array(4096).join('x')+i)}})())"},
      {"50 MB", FiftyMegabyteAnswer()},
      {"50 MB of numbers", FiftyMegabytesOfNumbers()},
      {"a list of 600000 items", "[" + RepeatText("0,", 600'000) + "0]"},
  };
  return scripts;
}

// The scripts above, then those that overflow the engine's native stack and
// end its process: through a whole query, each ends as any failed parse.
const std::vector<HostileScript>& QueryAnswers() {
  static const std::vector<HostileScript> answers = [] {
    std::vector<HostileScript> all = HostileScripts();
    // As they are: inside a callback the engine lacks they would not run.
    for (const StackAnswer& answer : StackAnswers()) all.push_back({answer.name, answer.text});
    return all;
  }();
  return answers;
}

std::size_t CountOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// The most a call may take and hold, from the engine's own budget and cap.
double BudgetSeconds(const std::string& answer) {
  double mib = 2.0 * static_cast<double>(answer.size()) / static_cast<double>(kMiB);
  return (kScriptBudgetMs + kScriptBudgetMsPerMiB * mib) / 1000.0;
}
std::int64_t MemoryCap(const std::string& answer) {
  return kScriptMemoryCapBytes +
         kScriptMemoryPerTextByte * static_cast<std::int64_t>(answer.size());
}

TEST(HostileScript, ParseGivesUpWithinItsBudgetAndTheNextParseWorks) {
  ScriptJson json;
  for (const HostileScript& script : HostileScripts()) {
    std::int64_t base = StartMemoryWatch();
    Stopwatch watch;
    EXPECT_FALSE(json.Parse(script.answer)) << script.name;
    // The watchdog's own tick and tearing the engine down come on top.
    EXPECT_LT(watch.Seconds(), BudgetSeconds(script.answer) + 10) << script.name;
    EXPECT_LT(PeakGrowth(base), MemoryCap(script.answer) + 512 * kMiB) << script.name;
    EXPECT_EQ(json.ToJson(), "null") << script.name;
    EXPECT_TRUE(json.Parse("{\"next\":[1,2]}")) << script.name;
    EXPECT_EQ(json.ToJson(), "{\"next\":[1,2]}") << script.name;
  }
}

TEST(HostileScript, QueryOnAHostileAnswerEndsWithNoCompany) {
  TrustTestCa();
  TestServer detection;
  detection.SetReply({.body = "[{\"comCode\":\"vt\",\"id\":\"\",\"noCount\":1}]"});
  TestServer trace(TestCertKind::Good);
  const ServiceHosts hosts = {"127.0.0.1:" + std::to_string(detection.Port()),
                              "127.0.0.1:" + std::to_string(trace.Port())};
  for (const HostileScript& script : QueryAnswers()) {
    trace.SetReply({.body = script.answer});
    MemoryWindow window;
    window.SetText(kNumberBox, "VT1");
    std::int64_t base = StartMemoryWatch();
    Stopwatch watch;
    RunTrackingQuery(window, hosts);
    EXPECT_LT(watch.Seconds(), BudgetSeconds(script.answer) + 60) << script.name;
    // The script's cap, and the answer's texts, matches and lines beside it.
    EXPECT_LT(PeakGrowth(base), MemoryCap(script.answer) +
                                    32 * static_cast<std::int64_t>(script.answer.size()) +
                                    512 * kMiB)
        << script.name;
    EXPECT_EQ(window.GetText(kStatusLine), "") << script.name;
    // One line per record that ends as the context pattern wants it, then the
    // text for a missing company.
    const TextValue log = window.GetText(kLogBox);
    const TextValue noTrace = Gbk("单号错误或暂时无物流信息");
    EXPECT_TRUE(log.ends_with(noTrace)) << script.name;
    EXPECT_EQ(CountOf(log, "\r\n"), CountOf(script.answer, "\"},")) << script.name;
    // The scratch box keeps the answer as it came: it was data, not a command.
    EXPECT_EQ(window.GetText(kScratchBox).size(), script.answer.size()) << script.name;
  }
  // The same process runs an ordinary query afterwards.
  trace.SetReply({.body = "_jqjsp({\"status\":0,\"message\":\"\",\"expTextName\":\"Kestrel\","
                          "\"data\":[{\"time\":\"2024-05-01 16:30:00\",\"context\":\"in\"}],"
                          "\"x\":1})"});
  MemoryWindow window;
  window.SetText(kNumberBox, "VT1");
  RunTrackingQuery(window, hosts);
  EXPECT_EQ(window.GetText(kStatusLine), "Kestrel");
  EXPECT_EQ(window.GetText(kLogBox), "2024-05-01 16:30:00  in\r\n");
}

}  // namespace
