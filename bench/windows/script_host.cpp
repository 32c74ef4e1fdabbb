// The script control in its script host against the system's script control
// made in this process, which a program without a host would use: the set-up
// of a JSON object and one small call, the two taking turns run by run.
// Prints one Markdown section.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Timing.h"
#include "platform/com/Com.h"
#include "platform/com/ComObject.h"
#include "platform/com/SystemDispatch_win.h"
#include "platform/components/Components.h"
#include "platform/components/ScriptHost.h"
#include "script/ScriptJson.h"
#include "script/loader.h"

using namespace vantrel;

namespace {

constexpr int kRuns = 15;
constexpr int kCallsPerRun = 50;

const TextValue kDocument =
    "{\"status\":0,\"message\":\"\",\"expTextName\":\"Kestrel\","
    "\"data\":[{\"time\":\"2024-05-01 16:30:00\",\"context\":\"in\"}]}";

ComObject SystemControl() {
  ComObject control(CreateSystemComponent(u"MSScriptControl.ScriptControl"));
  control.Put("Language", Variant::FromText("JavaScript"));
  return control;
}

}  // namespace

int main() {
  RegisterBuiltInComponents();
  CoInitialize(nullptr);
  if (!ScriptHost::Available() || SystemControl().IsEmpty()) {
    std::printf("## Script host on Windows\n\nNo script host or no system script control.\n");
    return 1;
  }
  // Untimed: the pause in which the spare host gets ready, as between queries.
  auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(500)); };
  bool same = true;

  std::vector<double> hostSetUp, ownSetUp;
  for (int i = 0; i < kRuns; ++i) {
    pause();
    hostSetUp.push_back(MedianMs(1, [&] {
      ScriptJson json;
      same = json.Parse(kDocument) && same;
    }));
    pause();
    ownSetUp.push_back(MedianMs(1, [&] {
      ComObject control = SystemControl();
      control.CallNone("AddCode", {Variant::FromText(TextValue(LoaderScript()))});
      same = control.CallText("Eval", {Variant::FromText("var da=" + kDocument + "; da.status")}) ==
                 "0" &&
             same;
    }));
  }

  std::vector<double> hostCall, ownCall;
  {
    ComObject hosted;
    hosted.Create("MSScriptControl.ScriptControl");
    hosted.Put("Language", Variant::FromText("JavaScript"));
    ComObject own = SystemControl();
    auto calls = [&same](const ComObject& control) {
      return MedianMs(1,
                      [&] {
                        for (int call = 0; call < kCallsPerRun; ++call)
                          same =
                              control.CallText("Eval", {Variant::FromText("1+1")}) == "2" && same;
                      }) /
             kCallsPerRun;
    };
    calls(hosted);  // takes its host
    for (int i = 0; i < kRuns; ++i) {
      hostCall.push_back(calls(hosted));
      ownCall.push_back(calls(own));
    }
  }  // Both controls go before COM is left.

  std::printf("## Script host on Windows\n\n");
  std::printf(
      "The script control in its script host process (vantrel-script-host.exe) against the\n"
      "system's MSScriptControl.ScriptControl made in this process, under Wine, the two\n"
      "taking turns run by run. Set-up: a ScriptJson made and given a small document to\n"
      "Parse (a spare host ready, after a pause), against the system control made, its\n"
      "Language set, the same loader script added and the same document evaluated. Call:\n"
      "one Eval of \"1+1\" on a control already set up (mean of %d calls a run). Times in ms,\n"
      "medians of %d runs.\n\n",
      kCallsPerRun, kRuns);
  std::printf("| case | script host | in process | ratio |\n|---|---|---|---|\n");
  const double setUp = Median(hostSetUp), ownSetUpMs = Median(ownSetUp);
  std::printf("| set-up and Parse, spare host ready | %.2f | %.2f | %.1fx |\n", setUp, ownSetUpMs,
              setUp / ownSetUpMs);
  const double call = Median(hostCall), ownCallMs = Median(ownCall);
  std::printf("| one small Eval | %.3f | %.3f | %.1fx |\n", call, ownCallMs, call / ownCallMs);
  if (!same)
    std::printf("\nMISMATCH: a call did not give the value expected\n");
  CoUninitialize();
  // Ends as the window programs end, without static destruction: under Wine
  // this program's ordinary exit did not return.
  ScriptHost::StopStarting();
  std::fflush(stdout);
  std::_Exit(same ? 0 : 1);
}
