// One whole tracking query against the demo service: vantrel-track as a
// process, side by side with what a user would otherwise run, the same two
// requests by curl with iconv turning the trace answer into GBK. Then the
// time curve over answers of 10 to 20,000 events, through vantrel-track and in
// the window (Qt's offscreen platform). Prints one Markdown section.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Timing.h"
#include "app/QueryWindow.h"
#include "app/TrackingQuery.h"
#include "app/demo/DemoService.h"
#include "app/demo/TrustPem.h"
#include "platform/codepage/CodePage.h"
#include "platform/components/Components.h"
#include "platform/gui/qt/QtMainWindow.h"

using namespace vantrel;

extern char** environ;

namespace {

constexpr int kRuns = 5;
constexpr const char* kTraceQuery =
    "?mailNo=619283317807&tk=3c90e5d1&tm=1523370764629&callback=_jqjsp&_1523370764630=";

// Seconds of one run of a program with its output thrown away; negative when
// it could not run or failed in a way the run does not expect.
double TimeProcess(std::vector<std::string> args) {
  double seconds = 0;
  const int status = RunQuiet(std::move(args), &seconds);
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) <= 1 ? seconds : -1;
}

double MedianOf(int runs, const std::function<double()>& once) {
  std::vector<double> values;
  for (int i = 0; i < runs; ++i) {
    const double seconds = once();
    if (seconds < 0) {
      return -1;
    }
    values.push_back(seconds);
  }
  return Median(values);
}

std::string Ms(double seconds) {
  if (seconds < 0) {
    return "failed";
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f ms", seconds * 1000);
  return text;
}

std::string Ratio(double ours, double peer) {
  if (ours < 0 || peer <= 0) {
    return "-";
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", ours / peer);
  return text;
}

struct Setup {
  DemoService demo;
  std::string program;
  std::string caFile;
};

std::vector<std::string> TrackArgs(const Setup& setup, const std::string& number) {
  return {setup.program,
          "--detection-host",
          setup.demo.DetectionHost(),
          "--trace-host",
          setup.demo.TraceHost(),
          "--ca-file",
          setup.caFile,
          number};
}

// What a user would run by hand: both requests, and iconv on the answer.
std::vector<std::string> PeerArgs(const Setup& setup, const std::string& number) {
  const std::string detection =
      "http://" + setup.demo.DetectionHost() + "/autonumber/autoComNum?text=" + number;
  const std::string trace =
      "https://" + setup.demo.TraceHost() + "/kestrel/" + number + kTraceQuery;
  return {"sh", "-c",
          "curl -s '" + detection + "' >/dev/null && curl -s --cacert '" + setup.caFile + "' '" +
              trace + "' | iconv -f UTF-8 -t GBK >/dev/null"};
}

// The hundred numbers of the list: every quick demo outcome, found or not.
std::vector<std::string> HundredNumbers() {
  const std::vector<std::string> demo = {"VT100001", "VT100002", "VT100003", "VT100004", "VT100005",
                                         "VT100006", "VT200001", "VT200002", "NOSUCH42", "VTE25"};
  std::vector<std::string> numbers;
  for (int i = 0; i < 100; ++i) numbers.push_back(demo[i % demo.size()]);
  return numbers;
}

// Seconds for a process per number, one after another.
double TimeSingleRuns(const Setup& setup, const std::vector<std::string>& numbers) {
  double total = 0;
  for (const std::string& number : numbers) {
    const double seconds = TimeProcess(TrackArgs(setup, number));
    if (seconds < 0) {
      return -1;
    }
    total += seconds;
  }
  return total;
}

// Seconds for one process given all the numbers.
double TimeList(const Setup& setup, const std::vector<std::string>& numbers, int jobs) {
  std::vector<std::string> args = TrackArgs(setup, "--jobs");
  args.push_back(std::to_string(jobs));
  args.insert(args.end(), numbers.begin(), numbers.end());
  return TimeProcess(std::move(args));
}

// The section on many numbers; its runs take turns, round by round.
void PrintManyNumbers(const Setup& setup) {
  constexpr int kRounds = 3;
  const std::vector<std::string> numbers = HundredNumbers();
  std::vector<double> single, one, four;
  for (int round = 0; round < kRounds; ++round) {
    single.push_back(TimeSingleRuns(setup, numbers));
    one.push_back(TimeList(setup, numbers, 1));
    four.push_back(TimeList(setup, numbers, 4));
  }
  auto median = [](const std::vector<double>& values) {
    return std::ranges::any_of(values, [](double v) { return v < 0; }) ? -1 : Median(values);
  };
  const double singles = median(single);
  std::puts("");
  std::puts("### 100 numbers in one call");
  std::puts("");
  std::printf(
      "100 demo numbers (the quick outcomes, found and not found, in turn) given to one "
      "`vantrel-track` at `--jobs 1` and `--jobs 4`, against 100 runs of `vantrel-track`, one "
      "number each, one after another, as a script's loop runs them. The three take turns round "
      "by round; medians of %d rounds. Speed-up = 100 single runs / the row's time (aim: at least "
      "5 at `--jobs 4`).\n",
      kRounds);
  std::puts("");
  std::puts("| run | time | per number | speed-up |");
  std::puts("|---|---|---|---|");
  const std::pair<const char*, double> rows[] = {{"100 single runs", singles},
                                                 {"one call, `--jobs 1`", median(one)},
                                                 {"one call, `--jobs 4`", median(four)}};
  for (const auto& [label, seconds] : rows) {
    std::printf("| %s | %s | %s | %s |\n", label, Ms(seconds).c_str(),
                Ms(seconds < 0 ? -1 : seconds / numbers.size()).c_str(),
                Ratio(singles, seconds).c_str());
  }
}

// Seconds from the click to the end of the query in the window.
double TimeInWindow(const ServiceHosts& hosts, const std::string& number) {
  std::atomic<bool> finished = false;
  QtMainWindow window(QueryWindowEvents([&](WindowControls& controls) {
    RunTrackingQuery(controls, hosts);
    finished = true;
  }));
  window.show();
  window.SetText(kNumberBox, GbkFromUtf8(number));
  QElapsedTimer timer;
  timer.start();
  window.Click();
  while (!finished) {
    if (timer.elapsed() > 120000) {
      return -1;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return timer.nsecsElapsed() / 1e9;
}

// Seconds the window is busy when the user focuses the scratch box holding a
// 2.4 MB text, and then presses End there, each until the box is painted.
std::pair<double, double> TimeScratchBox() {
  QtMainWindow window({});
  window.show();
  TextValue text;
  const TextValue record =
      GbkFromUtf8("{\"time\":\"2024-05-01 16:30:00\",\"context\":\"快件已到达【杭州转运中心】\"},");
  while (text.size() < 2'400'000) {
    text += record;
  }
  window.SetText(kScratchBox, text);
  QWidget* box = window.Control(kScratchBox);
  QCoreApplication::processEvents();
  QElapsedTimer timer;
  timer.start();
  box->setFocus(Qt::MouseFocusReason);
  box->repaint();
  const double focus = timer.nsecsElapsed() / 1e9;
  timer.start();
  QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
  QCoreApplication::sendEvent(box, &end);
  box->repaint();
  return {focus, timer.nsecsElapsed() / 1e9};
}

// Seconds from the last of twelve quick clicks on the slow demo number to
// that query's result in the window.
double TimeQuickClicks(const ServiceHosts& hosts) {
  constexpr int kClicks = 12;
  QtMainWindow window(
      QueryWindowEvents([&](WindowControls& controls) { RunTrackingQuery(controls, hosts); }));
  window.show();
  window.SetText(kNumberBox, "VT300001");
  window.SetText(kStatusLine, TextValue());
  QElapsedTimer timer;
  for (int click = 0; click < kClicks; ++click) {
    if (click > 0) {
      QElapsedTimer pause;
      pause.start();
      while (pause.elapsed() < 100) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      }
    }
    timer.start();
    window.Click();
  }
  // Only the last query writes the status line.
  while (window.GetText(kStatusLine).empty()) {
    if (timer.elapsed() > 60000) {
      return -1;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return timer.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  RegisterBuiltInComponents();
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  QApplication application(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  Setup setup;
  setup.program =
      (std::filesystem::canonical("/proc/self/exe").parent_path() / "../src/vantrel-track")
          .lexically_normal()
          .string();
  const auto directory =
      std::filesystem::temp_directory_path() / ("vantrel-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(directory);
  setup.caFile = (directory / "demo-ca.pem").string();
  if (!setup.demo.Start() || !TrustPemText(setup.demo.CaPem())) {
    std::puts("## Tracking query\n\nThe demo service could not start.");
    return 1;
  }
  std::ofstream(setup.caFile) << setup.demo.CaPem();
  const ServiceHosts hosts{setup.demo.DetectionHost(), setup.demo.TraceHost()};
  if (argc == 2 && std::string(argv[1]) == "--scratch") {
    const auto [focus, firstKey] = TimeScratchBox();
    std::printf("focus %s, first key %s\n", Ms(focus).c_str(), Ms(firstKey).c_str());
    std::_Exit(0);
  }
  if (argc == 2 && std::string(argv[1]) == "--clicks") {
    std::printf("%s\n", Ms(TimeQuickClicks(hosts)).c_str());
    std::_Exit(0);
  }
  if (argc == 2 && std::string(argv[1]) == "--many") {
    std::puts("## Tracking query");
    PrintManyNumbers(setup);
    std::_Exit(0);
  }
  if (argc == 3 && std::string(argv[1]) == "--query") {
    // vantrel-track against curl + iconv on one number, taking turns run by
    // run: on a busy machine the two see the same load.
    std::vector<double> ours, peer;
    for (int i = 0; i < 3 * kRuns; ++i) {
      ours.push_back(TimeProcess(TrackArgs(setup, argv[2])));
      peer.push_back(TimeProcess(PeerArgs(setup, argv[2])));
    }
    std::printf("%s, curl + iconv %s, ratio %s\n", Ms(Median(ours)).c_str(),
                Ms(Median(peer)).c_str(), Ratio(Median(ours), Median(peer)).c_str());
    std::_Exit(0);
  }
  if (argc == 3 && std::string(argv[1]) == "--window") {
    // One query in the window, for looking at a single size.
    std::printf("%s\n", Ms(TimeInWindow(hosts, argv[2])).c_str());
    std::_Exit(0);
  }

  std::puts("## Tracking query");
  std::puts("");
  std::printf(
      "One whole query against the demo service on loopback: `vantrel-track` (a process each "
      "run: script engine, both requests, conversion, patterns, sort) against the same two "
      "requests made by `curl` with `iconv -f UTF-8 -t GBK` on the trace answer (a shell "
      "pipeline each run). Then answers of 10 to 20,000 events: `vantrel-track`, and the query "
      "in the window from click to end (offscreen, in process), against curl + iconv on the "
      "same answer. Medians of %d runs (3 from 5,000 events on); ratio = vantrel-track / curl "
      "+ iconv. The window runs once from 5,000 events on.\n",
      kRuns);
  std::puts("");
  std::puts("| answer | vantrel-track | window | curl + iconv | ratio |");
  std::puts("|---|---|---|---|---|");
  struct Answer {
    std::string number;
    std::string label;
    int events;
  };
  const std::vector<Answer> answers = {
      {"VT100001", "4 events (VT100001)", 4}, {"VTE10", "10 events", 10},
      {"VTE100", "100 events", 100},          {"VTE1000", "1,000 events", 1000},
      {"VTE2000", "2,000 events", 2000},      {"VTE5000", "5,000 events", 5000},
      {"VTE20000", "20,000 events", 20000}};
  // Seconds at 2,000 and 20,000 events, for the growth of the time with the count.
  double track2k = -1, track20k = -1, window2k = -1, window20k = -1, peer20k = -1;
  for (const auto& [number, label, events] : answers) {
    const int runs = events >= 5000 ? 3 : kRuns;
    const double ours = MedianOf(runs, [&] { return TimeProcess(TrackArgs(setup, number)); });
    // One run of the longest answers in the window keeps the benchmark short.
    const double window =
        MedianOf(events >= 5000 ? 1 : runs, [&] { return TimeInWindow(hosts, number); });
    const double peer = MedianOf(runs, [&] { return TimeProcess(PeerArgs(setup, number)); });
    std::printf("| %s | %s | %s | %s | %s |\n", label.c_str(), Ms(ours).c_str(), Ms(window).c_str(),
                Ms(peer).c_str(), Ratio(ours, peer).c_str());
    if (events == 2000) {
      track2k = ours;
      window2k = window;
    } else if (events == 20000) {
      track20k = ours;
      window20k = window;
      peer20k = peer;
    }
  }
  // Linear growth gives 10; a log rewritten whole after each line, about 100.
  std::puts("");
  std::puts("| growth, 2,000 to 20,000 events | measured | aim |");
  std::puts("|---|---|---|");
  std::printf("| vantrel-track: time(20,000) / time(2,000) | %s | at most 12 |\n",
              Ratio(track20k, track2k).c_str());
  std::printf("| window: time(20,000) / time(2,000) | %s | at most 12 |\n",
              Ratio(window20k, window2k).c_str());
  std::printf("| vantrel-track / curl + iconv, 20,000 events | %s | at most 3 |\n",
              Ratio(track20k, peer20k).c_str());
  const double clicks = TimeQuickClicks(hosts);
  const double alone = TimeInWindow(hosts, "VT300001");
  std::puts("");
  std::printf(
      "Twelve clicks 100 ms apart on the slow demo number (a 3 s answer): the last query's "
      "result %s after its click; one query alone %s.\n",
      Ms(clicks).c_str(), Ms(alone).c_str());
  const auto [focus, firstKey] = TimeScratchBox();
  std::puts("");
  std::printf(
      "Scratch box holding a 2.4 MB text: focusing it takes %s until painted; the first End "
      "key there then takes %s.\n",
      Ms(focus).c_str(), Ms(firstKey).c_str());
  PrintManyNumbers(setup);
  std::filesystem::remove_all(directory);
  std::fflush(stdout);
  // The window's workers are detached; leave without static destruction.
  std::_Exit(0);
}
