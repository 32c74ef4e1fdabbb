// TextBetween against memmem on a large GBK text, and SortTextLines against
// std::stable_sort with the same collation. Prints one Markdown section.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/codepage/CodePage.h"
#include "platform/codepage/Collation.h"
#include "text/SortTextLines.h"
#include "text/TextBetween.h"

#include "Timing.h"

using namespace vantrel;

namespace {

// The fixed seed makes each call with the same count give the same lines, so every sort sees
// identical input. Each line is a stamp, the GBK words and its index.
TextArray LogLines(int count) {
  std::mt19937 random(11);
  const TextValue words = GbkFromUtf8("  快件已到达派送网点，派送员正在为您派件");
  TextArray lines;
  for (int i = 0; i < count; ++i) {
    char stamp[64];
    // Modulo keeps each field in range: next(12) gives 0 to 11, printed as month 1 to 12.
    auto next = [&](unsigned range) { return static_cast<unsigned>(random() % range); };
    std::snprintf(stamp, sizeof stamp, "20%02u-%02u-%02u %02u:%02u:%02u", 10 + next(10),
                  1 + next(12), 1 + next(28), next(24), next(60), static_cast<unsigned>(i % 60));
    lines.Append(stamp + words + std::to_string(i));
  }
  return lines;
}

}  // namespace

int main() {
  std::printf("## Text core\n\n");
  std::printf(
      "TextBetween on a 64 MB GBK text whose delimiters sit near its end, against memmem\n");
  std::printf(
      "finding the same two delimiters; SortTextLines (descending) against std::stable_sort\n");
  std::printf(
      "of the same lines, once comparing with lstrcmpA and once over collation keys made\n");
  std::printf(
      "inside the timing (the peer of the aim: at most 1.5x at 100,000 lines); the sorts take\n");
  std::printf("turns run by run. Times in ms, median of runs.\n\n");
  std::printf("| case | Vantrel | peer | peer time | ratio |\n|---|---|---|---|---|\n");

  const TextValue chunk = GbkFromUtf8("运单号码派送中，请保持电话畅通。abc=;") + "\xB0\x3B";
  TextValue big;
  // Reserving the full 64 MB keeps the filler loop from reallocating as the text grows.
  big.reserve(64u << 20);
  while (big.size() < (64u << 20)) big += chunk;
  const TextValue left = "\"expTextName\":\"", right = "\",";
  // The delimiters are appended only after the filler, so both searches scan almost the whole 64
  // MB before they find them.
  big += left + GbkFromUtf8("示例快递") + right + "tail";
  TextValue found;
  double ours = MedianMs(5, [&] { found = TextBetween(big, left, right); });
  std::size_t peerLength = 0;
  double peer = MedianMs(5, [&] {
    const void* l = memmem(big.data(), big.size(), left.data(), left.size());
    const char* after = static_cast<const char*>(l) + left.size();
    const void* r = memmem(after, big.data() + big.size() - after, right.data(), right.size());
    // The byte count from the end of `left` to the start of `right` is the length TextBetween
    // should return, and it is checked against found.size() below.
    peerLength = static_cast<const char*>(r) - after;
  });
  if (found.size() != peerLength)
    std::printf("MISMATCH\n");
  std::printf("| TextBetween, 64 MB | %.1f | memmem | %.1f | %.2fx |\n", ours, peer, ours / peer);

  for (int count : {1000, 10000, 100000}) {
    const TextArray lines = LogLines(count);
    const int runs = 5;
    // The three take turns, so a busy moment of the machine falls on all.
    std::vector<double> sortMs, compareMs, keyMs;
    for (int run = 0; run < runs; ++run) {
      sortMs.push_back(MedianMs(1, [&] {
        // Each run sorts a fresh copy because the sort works in place. All three clients copy
        // inside their timing, so the copy costs the same in each.
        TextArray copy = lines;
        SortTextLines(copy, CollationKey, true);
      }));
      compareMs.push_back(MedianMs(1, [&] {
        std::vector<TextValue> copy = lines.Items();
        std::stable_sort(copy.begin(), copy.end(), [](const TextValue& a, const TextValue& b) {
          // The comparison is reversed (greater than zero) so this peer sorts descending like
          // SortTextLines.
          return lstrcmpA(a.c_str(), b.c_str()) > 0;
        });
      }));
      keyMs.push_back(MedianMs(1, [&] {
        std::vector<std::pair<std::string, TextValue>> keyed;
        keyed.reserve(lines.Items().size());
        // Keys are made inside the timing, so this peer pays for its collation work just as
        // SortTextLines does.
        for (const TextValue& line : lines.Items()) keyed.emplace_back(CollationKey(line), line);
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
      }));
    }
    const double ours = Median(sortMs);
    std::printf("| SortTextLines, %d lines | %.1f | stable_sort, lstrcmpA | %.1f | %.2fx |\n",
                count, ours, Median(compareMs), ours / Median(compareMs));
    std::printf("| SortTextLines, %d lines | %.1f | stable_sort, keys | %.1f | %.2fx |\n", count,
                ours, Median(keyMs), ours / Median(keyMs));
  }
  return 0;
}
