// The engine in a process of its own: answers that would overflow the
// engine's native stack, a host killed from outside, hosts that speak the
// protocol to harm the program, the sandbox seen from inside the host, and
// plain JSON that agrees with script at every depth.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/Com.h"
#include "platform/com/ComObject.h"
#include "platform/components/ScriptHost.h"
#include "script/ScriptJson.h"
#include "support/StackAnswers.h"

using namespace vantrel;

namespace {

class ScriptHostTest : public testing::Test {
 protected:
  void SetUp() override { CoInitialize(nullptr); }
  void TearDown() override { CoUninitialize(); }
};

TEST_F(ScriptHostTest, AnswersThatOverflowTheEngineFailAndTheProgramGoesOn) {
  ScriptJson bystander;
  ASSERT_TRUE(bystander.Parse("{\"kept\":1}"));
  ScriptJson json;
  for (const StackAnswer& answer : StackAnswers()) {
    SCOPED_TRACE(answer.name);
    // Parse may take the deep value; serialising it is what recurses.
    if (json.Parse(answer.text)) {
      EXPECT_EQ(json.ToJson(), "");
    } else {
      EXPECT_EQ(json.ToJson(), "null");
    }
    EXPECT_TRUE(json.Parse("{\"next\":[1,2]}"));
    EXPECT_EQ(json.ToJson(), "{\"next\":[1,2]}");
  }
  EXPECT_EQ(bystander.ToJson(), "{\"kept\":1}");
}

// Children of this process that are script hosts; only those running, not
// waiting, when `busy` (the host of a busy call, never an idle spare).
std::vector<pid_t> Hosts(bool busy) {
  std::vector<pid_t> hosts;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    std::size_t end = line.rfind(')');
    if (end == std::string::npos || line.find("(vantrel-script") == std::string::npos)
      continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(line.c_str() + end + 1, " %c %d", &state, &parent) == 2 && parent == getpid() &&
        state != 'Z' && (!busy || state == 'R'))
      hosts.push_back(std::stoi(name));
  }
  return hosts;
}

// Objects that are made but not used take no engine process; their first
// use does.
TEST_F(ScriptHostTest, AnObjectTakesItsEngineWhenFirstUsed) {
  std::vector<ScriptJson> objects(8);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_LE(Hosts(false).size(), 1u);  // the spare
  for (ScriptJson& json : objects) EXPECT_TRUE(json.Parse("{\"a\":[1]}"));
  for (ScriptJson& json : objects) EXPECT_EQ(json.ToJson(), "{\"a\":[1]}");
  EXPECT_GE(Hosts(false).size(), objects.size());
}

// A host killed from outside mid-call, and one stopped, which never answers:
// the program ends it once the budget and a grace period are over.
TEST_F(ScriptHostTest, LosingTheHostFailsThatCallAndLeavesTheComponentWithout) {
  struct Case {
    int signal;
    int budgetMs;
  };
  for (const Case& c : {Case{SIGKILL, 60000}, Case{SIGSTOP, 2000}}) {
    SCOPED_TRACE(c.signal);
    ComObject other;
    ASSERT_TRUE(other.Create("MSScriptControl.ScriptControl"));
    ASSERT_TRUE(other.Put("Language", Variant::FromText("JavaScript")));
    ComObject engine;
    ASSERT_TRUE(engine.Create("MSScriptControl.ScriptControl"));
    ASSERT_TRUE(engine.Put("Language", Variant::FromText("JavaScript")));
    ASSERT_TRUE(engine.Put("Timeout", Variant(c.budgetMs)));
    ASSERT_EQ(engine.CallText("Eval", {Variant::FromText("var g=7; g")}), "7");

    std::thread killer([signal = c.signal] {
      for (int i = 0; i < 500; ++i) {
        std::vector<pid_t> busy = Hosts(true);
        if (busy.size() == 1) {
          kill(busy[0], signal);
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
    auto start = std::chrono::steady_clock::now();
    Variant result;
    Variant code = Variant::FromText("while(1){}");
    EXPECT_FALSE(engine.Get()->Invoke(u"Eval", DispatchKind::Call, std::span(&code, 1), result));
    killer.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_TRUE(result.IsEmpty());
    // Without its engine the component fails every call; others go on.
    EXPECT_TRUE(engine.Call("Eval", {Variant::FromText("1+1")}).IsEmpty());
    EXPECT_EQ(other.CallText("Eval", {Variant::FromText("1+1")}), "2");
    ComObject fresh;
    ASSERT_TRUE(fresh.Create("MSScriptControl.ScriptControl"));
    ASSERT_TRUE(fresh.Put("Language", Variant::FromText("JavaScript")));
    EXPECT_EQ(fresh.CallText("Eval", {Variant::FromText("typeof g")}), "undefined");
  }
}

std::int64_t PeakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<std::int64_t>(usage.ru_maxrss) * 1024;
}

// A host taken over by an answer: each is lost within the component's one
// budget (1 s asked, plus the grace period once), what it claims to send
// costs the program no memory, and the next component works.
TEST_F(ScriptHostTest, AHostileHostIsLostWithinTheComponentsBudget) {
  constexpr int kBudgetMs = 1000;
  const auto objectBudget = std::chrono::milliseconds(kBudgetMs + kScriptGraceMs);
  struct Case {
    const char* behaviour;
    int mostCallsRun;  // of ten calls, before the host is lost
    bool atOnce;       // lost as soon as it breaks the protocol
  };
  const Case cases[] = {
      // Each call inside its own budget, but together past the object's.
      {"slow:900", 3, false},
      {"huge", 0, true},
      {"claim", 0, false},
      {"garbage", 0, true},
      // A value sent back for code that asked for none.
      {"value", 0, true},
      {"stop", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    ScriptHost::UseProgramForTests(VANTREL_FAKE_SCRIPT_HOST, c.behaviour);
    ComObject engine;
    ASSERT_TRUE(engine.Create("MSScriptControl.ScriptControl"));
    ASSERT_TRUE(engine.Put("Language", Variant::FromText("JavaScript")));
    ASSERT_TRUE(engine.Put("Timeout", Variant(kBudgetMs)));
    const std::int64_t peakBefore = PeakResidentBytes();
    int run = 0;
    bool lost = false;
    std::chrono::steady_clock::duration lostAfter{};
    const auto start = std::chrono::steady_clock::now();
    for (int call = 0; call < 10 && !lost; ++call) {
      Variant result;
      Variant code = Variant::FromText(call % 2 == 0 ? "var a=1" : "a");
      const auto callStart = std::chrono::steady_clock::now();
      if (engine.Get()->Invoke(call % 2 == 0 ? u"AddCode" : u"Eval", DispatchKind::Call,
                               std::span(&code, 1), result)) {
        ++run;
      } else {
        lost = true;
        lostAfter = std::chrono::steady_clock::now() - (c.atOnce ? callStart : start);
      }
    }
    ASSERT_TRUE(lost);
    EXPECT_LE(run, c.mostCallsRun);
    EXPECT_LT(lostAfter, c.atOnce ? std::chrono::milliseconds(500)
                                  : objectBudget + std::chrono::milliseconds(700));
    EXPECT_LT(PeakResidentBytes() - peakBefore, std::int64_t{64} << 20);
    // The host is gone: the component fails at once from now on.
    const auto after = std::chrono::steady_clock::now();
    EXPECT_TRUE(engine.Call("Eval", {Variant::FromText("1")}).IsEmpty());
    EXPECT_LT(std::chrono::steady_clock::now() - after, std::chrono::milliseconds(100));

    ScriptHost::UseProgramForTests({}, {});
    ScriptJson next;
    EXPECT_TRUE(next.Parse("{\"next\":1}"));
    EXPECT_EQ(next.ToJson(), "{\"next\":1}");
  }
}

TEST_F(ScriptHostTest, SandboxRefusesNetworkProcessesAndWritesFromInside) {
  const std::string report = ProbeScriptHostSandbox();
  // Only its socket and /dev/null in the three standard places.
  EXPECT_NE(report.find("descriptors: 0=/dev/null 1=/dev/null 2=/dev/null 3=socket:"),
            std::string::npos)
      << report;
  const char* lines[] = {
      "environment: 0\n",
      "socket inet: EPERM\n",
      "socket inet6: EPERM\n",
      "socket local: ok\n",
      "fork: EPERM\n",
      "exec: EPERM\n",
      "open for writing: EPERM\n",
      "open for reading and writing: EPERM\n",
      "open for reading: ok\n",
  };
  for (const char* line : lines) EXPECT_NE(report.find(line), std::string::npos) << line << report;
}

// JSON.parse refuses lists nested deeper than a script literal may be: such
// texts go the script path, so the answer does not depend on the path.
TEST_F(ScriptHostTest, PlainJsonAndScriptAgreeAtEveryDepth) {
  ScriptJson json;
  for (int depth : {1000, 1024, 1025, 1200, 1360, 1500, 3000}) {
    SCOPED_TRACE(depth);
    const std::string plain = RepeatText("[", depth) + "1" + RepeatText("]", depth);
    const bool parsed = json.Parse(plain);
    const std::string document = json.ToJson();
    // The same list, but not plain JSON: it can only go the script path.
    EXPECT_EQ(json.Parse("(" + plain + ")"), parsed);
    EXPECT_EQ(json.ToJson(), document);
    if (depth <= 1200) {
      EXPECT_TRUE(parsed);
      EXPECT_EQ(document, plain);
    }
  }
}

}  // namespace
