// The script control in a host process of its own on Windows: a host ended
// from outside fails that call alone, the engine builds no object unsafe for
// untrusted script, and the host's confinement is read back from inside it.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/Com.h"
#include "platform/com/ComObject.h"
#include "platform/components/ScriptHost.h"
#include "platform/components/ScriptHostConfinement_win.h"
#include "script/ScriptJson.h"
#include "support/Platform.h"

using namespace vantrel;

namespace {

class ScriptHostTest : public testing::Test {
 protected:
  ComEntry com;
};

ComObject ScriptEngine() {
  ComObject engine;
  EXPECT_TRUE(engine.Create("MSScriptControl.ScriptControl"));
  EXPECT_TRUE(engine.Put("Language", Variant::FromText("JavaScript")));
  return engine;
}

// Ends the host of the call that runs, once it has started.
bool EndTheHost(DWORD pid) {
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, pid);
  bool ended = process != nullptr && TerminateProcess(process, 9);
  if (process != nullptr)
    CloseHandle(process);
  return ended;
}

TEST_F(ScriptHostTest, AHostEndedFromOutsideFailsThatCallAlone) {
  ComObject other = ScriptEngine();
  ComObject engine = ScriptEngine();
  ASSERT_TRUE(engine.Put("Timeout", Variant(60000)));
  ASSERT_EQ(engine.CallText("Eval", {Variant::FromText("var g=7; g")}), "7");
  const auto pid = static_cast<DWORD>(ScriptHost::LastTakenPidForTests());
  bool ended = false;
  std::thread killer([&] { ended = EndTheHost(pid); });
  auto start = std::chrono::steady_clock::now();
  Variant result;
  Variant code = Variant::FromText("while(1){}");
  EXPECT_FALSE(engine.Get()->Invoke(u"Eval", DispatchKind::Call, std::span(&code, 1), result));
  killer.join();
  EXPECT_TRUE(ended);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_TRUE(result.IsEmpty());
  // Without its engine the component fails every call; others go on.
  EXPECT_TRUE(engine.Call("Eval", {Variant::FromText("1+1")}).IsEmpty());
  EXPECT_EQ(other.CallText("Eval", {Variant::FromText("1+1")}), "2");
  ComObject fresh = ScriptEngine();
  EXPECT_EQ(fresh.CallText("Eval", {Variant::FromText("typeof g")}), "undefined");
}

TEST_F(ScriptHostTest, AnEndlessScriptEndsAtTheProgramsDeadline) {
  ComObject engine = ScriptEngine();
  ASSERT_TRUE(engine.Put("Timeout", Variant(1000)));
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(engine.Call("Eval", {Variant::FromText("for(;;){}")}).IsEmpty());
  // The call's budget, the grace period, and a host's ending.
  EXPECT_LT(std::chrono::steady_clock::now() - start,
            std::chrono::milliseconds(1000 + kScriptGraceMs + 3000));
}

// Objects beyond the language's own are refused: the answer is untrusted.
TEST_F(ScriptHostTest, TheEngineMakesNoObjectUnsafeForUntrustedScript) {
  ComObject engine = ScriptEngine();
  for (const char* code :
       {"new ActiveXObject('Scripting.FileSystemObject')", "new ActiveXObject('WScript.Shell')",
        "new ActiveXObject('MSScriptControl.ScriptControl')"}) {
    SCOPED_TRACE(code);
    EXPECT_TRUE(engine.Call("Eval", {Variant::FromText(code)}).IsEmpty());
  }
  EXPECT_EQ(engine.CallText("Eval", {Variant::FromText("1+1")}), "2");
}

std::map<std::string, std::string> ReportLines(const std::string& report) {
  std::map<std::string, std::string> lines;
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);) {
    std::size_t colon = line.find(": ");
    if (colon != std::string::npos)
      lines[line.substr(0, colon)] = line.substr(colon + 2);
  }
  return lines;
}

std::string Hex(unsigned long value) {
  std::ostringstream text;
  text << "0x" << std::hex << value;
  return text.str();
}

TEST(ScriptHostConfinement, TheHostReadsBackItsJobTokenAndDesktop) {
  const std::string report = ProbeScriptHostSandbox();
  ASSERT_FALSE(report.empty());
  std::cout << report;
  std::map<std::string, std::string> lines = ReportLines(report);
  EXPECT_EQ(lines["in job"], "yes");
  // Wine takes a job's limits and gives none back.
  const auto set = [](const std::string& value) {
    return UnderWine() ? std::string("not read back under Wine") : value;
  };
  EXPECT_EQ(lines["job limits"], set(Hex(kScriptHostJobLimits)));
  EXPECT_EQ(lines["ui limits"], set(Hex(kScriptHostUiLimits)));
  EXPECT_EQ(lines["active processes"], set("1"));
  EXPECT_EQ(lines["memory limit"], set(std::to_string(kScriptHostIdleMemoryBytes)));
  int tries = 0;
  for (const auto& [name, value] : lines) {
    if (!name.starts_with("try "))
      continue;
    ++tries;
    SCOPED_TRACE(name);
    if (UnderWine())
      EXPECT_TRUE(value == "refused" || value == "not enforced under Wine") << value;
    else
      EXPECT_EQ(value, "refused");
  }
  EXPECT_EQ(tries, 6);
  if (!UnderWine()) {
    EXPECT_EQ(lines["privileges"], "0");
    EXPECT_EQ(lines["other groups usable"], "0");
    EXPECT_EQ(lines["integrity"], "0x0");
    EXPECT_EQ(lines["lowered"], "yes");
    EXPECT_TRUE(lines["desktop"].starts_with("vantrel-script-host-")) << lines["desktop"];
  }
}

}  // namespace
