// ConvertCharset UTF-8 -> GBK on 32 MB of Chinese text against iconv(3)
// converting the same bytes in memory into a buffer of its own, and against
// the command `iconv -f UTF-8 -t GBK` from a file to a file. The clients take
// turns run by run. Prints one Markdown section.
#include <iconv.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "charset/ConvertCharset.h"

#include "Timing.h"
#include "platform/components/Components.h"

using namespace vantrel;

namespace {

constexpr int kRuns = 5;

ByteSet ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return ByteSet(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a C++ programmer writes with iconv: the result in a buffer as large as
// the input (GBK never needs more), cut to what was written.
ByteSet IconvInMemory(const ByteSet& utf8) {
  iconv_t cd = iconv_open("GBK", "UTF-8");
  ByteSet out(utf8.size());
  char* in = const_cast<char*>(reinterpret_cast<const char*>(utf8.data()));
  std::size_t inLeft = utf8.size();
  char* to = reinterpret_cast<char*>(out.data());
  std::size_t outLeft = out.size();
  iconv(cd, &in, &inLeft, &to, &outLeft);
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return out;
}

long MinorFaults(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return usage.ru_minflt;
}

struct Client {
  std::vector<double> ms;
  std::vector<double> faults;
};

// Times one run and counts the page faults of this process (`who` self) or of
// the children it waited for.
template <typename F>
void Measure(Client& client, int who, F&& work) {
  const long before = MinorFaults(who);
  const auto start = std::chrono::steady_clock::now();
  work();
  client.ms.push_back(
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  client.faults.push_back(static_cast<double>(MinorFaults(who) - before));
}

}  // namespace

int main() {
  RegisterBuiltInComponents();
  const std::string line =
      "{\"time\":\"2024-03-02 18:30:00\",\"context\":\"【深圳市】快件已到达深圳转运中心，"
      "正在发往下一站，派送员：张三，电话：13800000000\"},\n";
  ByteSet utf8;
  utf8.reserve((32u << 20) + line.size());
  while (utf8.size() < (32u << 20)) utf8.insert(utf8.end(), line.begin(), line.end());

  const auto dir = std::filesystem::temp_directory_path();
  const auto input = dir / ("vantrel-charset-" + std::to_string(getpid()) + ".txt");
  const auto output = dir / ("vantrel-charset-" + std::to_string(getpid()) + ".gbk");
  std::ofstream(input, std::ios::binary)
      .write(reinterpret_cast<const char*>(utf8.data()), static_cast<std::streamsize>(utf8.size()));
  const std::string command =
      "iconv -f UTF-8 -t GBK '" + input.string() + "' > '" + output.string() + "'";

  Client ours, memory, tool;
  ByteSet oursResult, memoryResult;
  int status = 0;
  for (int i = 0; i < kRuns; ++i) {
    oursResult.clear();
    memoryResult.clear();
    Measure(ours, RUSAGE_SELF, [&] { oursResult = ConvertCharset(utf8); });
    Measure(memory, RUSAGE_SELF, [&] { memoryResult = IconvInMemory(utf8); });
    Measure(tool, RUSAGE_CHILDREN, [&] { status |= std::system(command.c_str()); });
  }
  const ByteSet toolResult = ReadAll(output);
  std::filesystem::remove(input);
  std::filesystem::remove(output);

  const double mb = utf8.size() / 1048576.0;
  std::printf("## Charset conversion\n\n");
  std::printf(
      "ConvertCharset from UTF-8 to GBK (both stream halves and the GBK text between them)\n"
      "on %.0f MB of Chinese trace text, against iconv(3) converting the same bytes in memory\n"
      "into a buffer of the input's size (the peer of the aim), and against the command\n"
      "`iconv -f UTF-8 -t GBK` reading from a file and writing to a file. The three take\n"
      "turns run by run. Times in ms, median of %d runs; page faults: minor faults per run\n"
      "(of the iconv process and its shell for the command). Aim: at most 1.2x iconv(3).\n\n",
      mb, kRuns);
  if (status != 0 || oursResult != memoryResult || oursResult != toolResult)
    std::printf("MISMATCH: outputs differ or iconv failed\n\n");
  std::printf("| client | ms | page faults | ratio to iconv(3) |\n|---|---|---|---|\n");
  const double peerMs = Median(memory.ms);
  std::printf("| ConvertCharset, %.0f MB | %.0f | %.0f | %.2fx |\n", mb, Median(ours.ms),
              Median(ours.faults), Median(ours.ms) / peerMs);
  std::printf("| iconv(3) in memory | %.0f | %.0f | 1.00x |\n", peerMs, Median(memory.faults));
  std::printf("| `iconv` command, file to file | %.0f | %.0f | %.2fx |\n", Median(tool.ms),
              Median(tool.faults), Median(tool.ms) / peerMs);
  return 0;
}
