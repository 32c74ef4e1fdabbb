// WinHttpFetch over loopback against libcurl's easy interface keeping the body
// in memory and against the curl command: a 64 MB body (throughput and peak
// memory against the body size) and 1,000 sequential small GETs. Every client
// runs as a process of its own, timed from start to exit, its peak memory the
// child's maximum resident set; the clients take turns run by run. Prints one
// Markdown section; with "--fetch", "--easy" or "--gets" it is a fetching
// child.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CurlEasyPeer.h"
#include "Timing.h"
#include "http/WinHttpFetch.h"
#include "support/TestServer.h"

using namespace vantrel;

namespace {

constexpr std::size_t kBodySize = 64u << 20;
constexpr int kBodyRuns = 5;
constexpr int kGets = 1000;
constexpr int kGetRuns = 3;
constexpr int kCurlProcesses = 100;

struct Measure {
  double seconds = 0;
  double peakMb = 0;
  bool ok = true;
};

// Runs argv to its end with stdout thrown away.
Measure Spawn(std::vector<std::string> args) {
  Measure m;
  long peakKb = 0;
  const int status = RunQuiet(std::move(args), &m.seconds, &peakKb);
  m.peakMb = peakKb / 1024.0;
  m.ok = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return m;
}

// The median of the measures, and whether every run succeeded.
Measure MedianOf(const std::vector<Measure>& runs) {
  std::vector<double> seconds, peaks;
  bool ok = true;
  for (const Measure& m : runs) {
    ok = ok && m.ok;
    seconds.push_back(m.seconds);
    peaks.push_back(m.peakMb);
  }
  std::sort(seconds.begin(), seconds.end());
  std::sort(peaks.begin(), peaks.end());
  return {seconds[runs.size() / 2], peaks[runs.size() / 2], ok};
}

// The median of `runs` measures, run one after another.
Measure MedianOf(int runs, const std::function<Measure()>& run) {
  std::vector<Measure> measures;
  for (int i = 0; i < runs; ++i) measures.push_back(run());
  return MedianOf(measures);
}

// As the tracking workflow calls it: the URL alone.
int FetchChild(const std::string& url, std::size_t expected) {
  return WinHttpFetch(url).size() == expected ? 0 : 1;
}

int EasyChild(const std::string& url, std::size_t expected) {
  std::string body;
  return CurlEasyFetch(url, body) && body.size() == expected ? 0 : 1;
}

int GetsChild(const std::string& url, int count) {
  for (int i = 0; i < count; ++i) {
    if (WinHttpFetch(url) != "small")
      return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--fetch") == 0)
    return FetchChild(argv[2], std::strtoull(argv[3], nullptr, 10));
  if (argc == 4 && std::strcmp(argv[1], "--easy") == 0)
    return EasyChild(argv[2], std::strtoull(argv[3], nullptr, 10));
  if (argc == 4 && std::strcmp(argv[1], "--gets") == 0)
    return GetsChild(argv[2], std::atoi(argv[3]));

  // The big body goes out from one 1 MB block, so the server adds little
  // to this process and nothing to the clients.
  const std::string block(1u << 20, 'w');
  const std::string head =
      "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
      "Content-Length: " +
      std::to_string(kBodySize) + "\r\n\r\n";
  TestServer big;
  big.SetRawHandler([&](const RecordedRequest&, ServerConnection& connection) {
    connection.Send(head);
    for (std::size_t sent = 0; sent < kBodySize && connection.Send(block); sent += block.size()) {
    }
  });
  TestServer small;
  small.SetReply({.body = "small"});
  const std::string self = "/proc/self/exe";
  const std::string bigUrl = big.Url("/big"), smallUrl = small.Url("/small");

  // The clients take turns, so a busy moment of the machine falls on all.
  std::vector<Measure> oursRuns, baseRuns, easyRuns, easyBaseRuns, curlRuns;
  const std::string size = std::to_string(kBodySize);
  for (int i = 0; i < kBodyRuns; ++i) {
    oursRuns.push_back(Spawn({self, "--fetch", bigUrl, size}));
    easyRuns.push_back(Spawn({self, "--easy", bigUrl, size}));
    curlRuns.push_back(Spawn({"/usr/bin/curl", "-s", "-f", "-o", "/dev/null", bigUrl}));
    baseRuns.push_back(Spawn({self, "--fetch", smallUrl, "5"}));
    easyBaseRuns.push_back(Spawn({self, "--easy", smallUrl, "5"}));
  }
  const Measure ours = MedianOf(oursRuns), baseline = MedianOf(baseRuns);
  const Measure easy = MedianOf(easyRuns), easyBaseline = MedianOf(easyBaseRuns);
  const Measure curl = MedianOf(curlRuns);

  const Measure oursGets = MedianOf(kGetRuns, [&] {
    return Spawn({self, "--gets", smallUrl, std::to_string(kGets)});
  });
  // curl as a user would loop it, one process per request: fewer of them,
  // reported per request.
  const Measure curlLoop = MedianOf(kGetRuns, [&] {
    Measure total;
    for (int i = 0; i < kCurlProcesses; ++i) {
      Measure m = Spawn({"/usr/bin/curl", "-s", "-f", "-o", "/dev/null", smallUrl});
      total.seconds += m.seconds;
      total.ok = total.ok && m.ok;
    }
    return total;
  });
  // curl given all the URLs at once, reusing its connection.
  char configPath[] = "/tmp/winhttp-bench-XXXXXX";
  int configFd = mkstemp(configPath);
  std::string config;
  for (int i = 0; i < kGets; ++i) config += "url = \"" + smallUrl + "\"\noutput = \"/dev/null\"\n";
  bool written = configFd >= 0 && write(configFd, config.data(), config.size()) ==
                                      static_cast<ssize_t>(config.size());
  if (configFd >= 0)
    close(configFd);
  const Measure curlOne = MedianOf(kGetRuns, [&] {
    return Spawn({"/usr/bin/curl", "-s", "-f", "-K", configPath});
  });
  unlink(configPath);

  const bool ok = ours.ok && baseline.ok && easy.ok && easyBaseline.ok && curl.ok && oursGets.ok &&
                  curlLoop.ok && curlOne.ok && written;
  const double mb = kBodySize / 1048576.0;
  const double oursRate = mb / ours.seconds, easyRate = mb / easy.seconds;
  const double curlRate = mb / curl.seconds;
  const double oursExtra = (ours.peakMb - baseline.peakMb) / mb;
  const double easyExtra = (easy.peakMb - easyBaseline.peakMb) / mb;
  const double oursPerGetMs = oursGets.seconds * 1000 / kGets;
  const double curlPerProcessMs = curlLoop.seconds * 1000 / kCurlProcesses;
  std::printf("## WinHttpFetch over loopback\n\n");
  std::printf(
      "`WinHttpFetch` called with the URL alone, as the tracking workflow calls it (the body\n"
      "is held whole and becomes the result text), against libcurl's easy interface whose\n"
      "write callback appends the body to a growing buffer in memory (the peer of the aims),\n"
      "and against `curl -s -o /dev/null`, on the same loopback URLs. Each client is a\n"
      "process of its own, timed from start to exit, the clients taking turns run by run;\n"
      "peak memory is its maximum resident set, and the extra peak is that peak less the\n"
      "same program's fetching 5 bytes. %d sequential small GETs: WinHttpFetch in one\n"
      "process (a new connection per call, as each call opens its own handles) against one\n"
      "curl process given all the URLs (it keeps its connection), and per GET against curl\n"
      "started once per GET (%d processes). Medians of %d runs (body) and %d runs (GETs).\n"
      "Throughput ratio: WinHttpFetch / peer, above 1 is faster (aim: at least 0.8x the\n"
      "in-memory peer); time and memory ratios: WinHttpFetch / peer, below 1 is less (aim:\n"
      "extra peak at most 1.5x the body).%s\n\n",
      kGets, kCurlProcesses, kBodyRuns, kGetRuns,
      ok ? "" : " **A run failed: figures are not valid.**");
  std::printf("| measure | WinHttpFetch | peer | peer figure | ratio |\n|---|---|---|---|---|\n");
  std::printf("| 64 MB body, throughput MB/s | %.0f | libcurl easy, in memory | %.0f | %.2fx |\n",
              oursRate, easyRate, oursRate / easyRate);
  std::printf("| 64 MB body, throughput MB/s | %.0f | `curl -o /dev/null` | %.0f | %.2fx |\n",
              oursRate, curlRate, oursRate / curlRate);
  std::printf("| 64 MB body, peak memory MB | %.1f | libcurl easy, in memory | %.1f | %.2fx |\n",
              ours.peakMb, easy.peakMb, ours.peakMb / easy.peakMb);
  std::printf(
      "| 64 MB body, extra peak / body size | %.2fx | libcurl easy, in memory | %.2fx | |\n",
      oursExtra, easyExtra);
  std::printf("| %d GETs, s | %.2f | curl, one process, all URLs | %.2f | %.2fx |\n", kGets,
              oursGets.seconds, curlOne.seconds, oursGets.seconds / curlOne.seconds);
  std::printf("| per GET, ms | %.2f | curl, one process per GET | %.2f | %.2fx |\n", oursPerGetMs,
              curlPerProcessMs, oursPerGetMs / curlPerProcessMs);
  return ok ? 0 : 1;
}
