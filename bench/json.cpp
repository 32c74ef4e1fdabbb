// The script-engine JSON object against nlohmann::json: engine set-up per
// object (and, back to back, against a bare engine made in this process),
// and Parse then ToJson of a 10 MB trace answer against parse then dump of
// the same answer. Prints one Markdown section.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QJSEngine>
#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/codepage/CodePage.h"
#include "platform/com/Com.h"
#include "script/ScriptJson.h"
#include "script/loader.h"

#include "Timing.h"
#include "platform/components/Components.h"

using namespace vantrel;

namespace {

// A trace answer of at least `bytes` bytes in UTF-8, shaped like the
// service's: a status, a message and many event records.
std::string TraceAnswer(std::size_t bytes) {
  std::string text = "{\"message\":\"ok\",\"status\":\"200\",\"data\":[";
  for (int i = 0; text.size() < bytes; ++i) {
    if (i > 0)
      text += ",";
    text += "{\"time\":\"2024-03-" + std::to_string(10 + i % 18) +
            " 12:" + std::to_string(10 + i % 50) +
            ":00\",\"context\":\"快件已到达【深圳转运中心】，" + "正在发往下一站 " +
            std::to_string(i) + "\",\"location\":\"深圳\",\"n\":" + std::to_string(i) + ".5}";
  }
  return text + "]}";
}

double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// CPU time of the whole process and of its ended, reaped children (the
// script hosts), in ms.
double ProcessCpuMs() {
  double total = 0;
  for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
    rusage usage{};
    getrusage(who, &usage);
    for (const timeval& t : {usage.ru_utime, usage.ru_stime})
      total += static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
  }
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  RegisterBuiltInComponents();
  QCoreApplication app(argc, argv);
  const ComEntry com;

  std::printf("## Script-engine JSON object\n\n");
  std::printf(
      "Set-up of one ScriptJson (construction, its first use, ToJson of the empty document,\n"
      "which sets up the engine, loader script and document, and destruction) against\n"
      "nlohmann::json parsing \"{}\"; Parse then ToJson of a 10 MB trace\n"
      "answer (GBK in, GBK out) against nlohmann::json parse then dump of the same answer in\n"
      "UTF-8, the two taking turns run by run. The engine runs in a script host process; a\n"
      "spare host is started ahead of demand, so set-up is measured with a pause between\n"
      "objects in which the spare gets ready (as between queries), and once back to back,\n"
      "where each object waits for a host to start; the back-to-back row's peer is a bare\n"
      "QJSEngine made in this process, given the same loader script and document and\n"
      "serialising it. Times in ms, median of runs; CPU rows: CPU time of the program and\n"
      "its script hosts (their starts included) per run.\n\n");
  std::printf("| case | Vantrel | nlohmann::json | ratio |\n|---|---|---|---|\n");

  // Untimed: the pause in which the spare host gets ready.
  auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); };
  std::vector<double> setups, cpu;
  for (int i = 0; i < 30; ++i) {
    pause();
    double cpuStart = ThreadCpuMs();
    setups.push_back(MedianMs(1, [] { ScriptJson().ToJson(); }));
    cpu.push_back(ThreadCpuMs() - cpuStart);
  }
  double setup = Median(setups);
  double peerSetup = MedianMs(30, [] { auto j = nlohmann::json::parse("{}"); });
  std::printf("| set-up per object, spare host ready | %.2f | %.4f | %.0fx |\n", setup, peerSetup,
              setup / peerSetup);
  // On a busy machine wall time includes waiting for a core; CPU time does not.
  std::printf("| set-up per object, CPU time of the thread | %.2f | | |\n", Median(cpu));
  double backToBack = MedianMs(40, [] { ScriptJson().ToJson(); });
  const QString loader =
      QString::fromUtf8(LoaderScript().data(), static_cast<qsizetype>(LoaderScript().size()));
  double bareEngine = MedianMs(40, [&loader] {
    QJSEngine engine;
    engine.evaluate(loader);
    engine.evaluate(QStringLiteral("var da={}"));
    engine.evaluate(QStringLiteral("JSON.stringify(da)"));
  });
  std::printf(
      "| set-up per object, 40 back to back (peer: bare engine in process) | %.2f | %.2f | %.1fx "
      "|\n",
      backToBack, bareEngine, backToBack / bareEngine);
  // CPU per object of the program and its hosts together, a host's start
  // included: what a busy machine cannot inflate. Ended hosts are reaped in
  // the pause.
  auto cpuPerRun = [&pause](int runs, const std::function<void()>& work) {
    pause();
    double start = ProcessCpuMs();
    for (int i = 0; i < runs; ++i) {
      work();
      pause();
    }
    return (ProcessCpuMs() - start) / runs;
  };
  std::printf("| set-up per object, CPU time with its host | %.2f | | |\n",
              cpuPerRun(10, [] { ScriptJson().ToJson(); }));

  const std::string utf8 = TraceAnswer(10u << 20);
  const TextValue gbk = GbkFromUtf8(utf8);
  std::size_t ourLength = 0, peerLength = 0;
  bool parsed = true;
  std::vector<double> ours, peer;
  for (int i = 0; i < 5; ++i) {
    pause();
    ours.push_back(MedianMs(1, [&] {
      ScriptJson json;
      parsed = parsed && json.Parse(gbk);
      ourLength = json.ToJson().size();
    }));
    peer.push_back(MedianMs(1, [&] { peerLength = nlohmann::json::parse(utf8).dump().size(); }));
  }
  std::printf("| Parse + ToJson, %.1f MB | %.0f | %.0f | %.1fx |\n",
              static_cast<double>(utf8.size()) / (1 << 20), Median(ours), Median(peer),
              Median(ours) / Median(peer));
  double ourCpu = cpuPerRun(3, [&] {
    ScriptJson json;
    json.Parse(gbk);
    json.ToJson();
  });
  double peerCpu = cpuPerRun(3, [&] { nlohmann::json::parse(utf8).dump(); });
  std::printf("| Parse + ToJson, CPU time with its hosts | %.0f | %.0f | %.1fx |\n", ourCpu,
              peerCpu, ourCpu / peerCpu);
  // The floor of any route that leaves the document to the engine: its own
  // JSON.parse and JSON.stringify of the same text, in this process, with
  // no host, no GBK and no loader around them.
  const QString unicode = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  std::vector<double> bare, bareCpu;
  qsizetype bareLength = 0;
  for (int i = 0; i < 3; ++i) {
    QJSEngine engine;
    engine.globalObject().setProperty(QStringLiteral("t"), unicode);
    const double cpuStart = ThreadCpuMs();
    bare.push_back(MedianMs(1, [&] {
      bareLength =
          engine.evaluate(QStringLiteral("JSON.stringify(JSON.parse(t))")).toString().size();
    }));
    bareCpu.push_back(ThreadCpuMs() - cpuStart);
  }
  std::printf(
      "| the engine alone, in process: JSON.parse + JSON.stringify (the floor) | %.0f | %.0f | "
      "%.1fx |\n",
      Median(bare), Median(peer), Median(bare) / Median(peer));
  std::printf("| the engine alone, CPU time | %.0f | %.0f | %.1fx |\n", Median(bareCpu), peerCpu,
              Median(bareCpu) / peerCpu);
  if (!parsed || ourLength != gbk.size() || peerLength != utf8.size() ||
      bareLength != unicode.size()) {
    std::printf("\nMISMATCH: parsed %d, output %zu of %zu bytes (peer %zu of %zu)\n", parsed,
                ourLength, gbk.size(), peerLength, utf8.size());
  }
  return 0;
}
