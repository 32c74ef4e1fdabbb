// RegexObject with the workflow's context pattern over a trace answer, every
// group then read, against PCRE2 called directly on the same UTF-16 text
// with the same options. Prints one Markdown section.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/codepage/CodePage.h"
#include "script/RegexObject.h"

#include "Timing.h"
#include "platform/components/Components.h"

using namespace vantrel;

namespace {

// Each record the answer builds ends in `"},`, the last one too, so this lazy group matches
// exactly once per event and captures the place text with its index; main checks every count
// against `events` for that reason.
const char kContextPattern[] = "context\":\"(.*?)\"},";

// A trace answer of `events` records, as the workflow searches it.
TextValue Answer(int events) {
  // Converted to GBK once, outside every timing. The index appended to it on each record makes
  // every captured group different.
  const TextValue place = GbkFromUtf8("【深圳市】快件已到达深圳转运中心，正在发往下一站，联系电话");
  TextValue text = "jQuery({\"message\":\"ok\",\"status\":\"200\",\"data\":[";
  for (int i = 0; i < events; ++i) {
    char time[64];
    std::snprintf(time, sizeof time, "2024-%02d-%02d %02d:%02d:00", 1 + i % 12, 1 + i % 28, i % 24,
                  i % 60);
    // Time and ftime carry the same stamp, so each record holds more text for the pattern to skip
    // before its context field.
    text += "{\"time\":\"";
    text += time;
    text += "\",\"ftime\":\"";
    text += time;
    text += "\",\"context\":\"" + place + std::to_string(i) + "\"},";
  }
  text += "\"state\":\"3\"})";
  return text;
}

// Every group 1 of the pattern over `subject`, read as UTF-16 copies.
std::size_t Pcre2Direct(const std::u16string& pattern, const std::u16string& subject) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                    PCRE2_UTF | PCRE2_CASELESS | PCRE2_MULTILINE, &error, &offset, nullptr);
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  // Sized from the compiled pattern, so its ovector holds the whole match in slots 0 and 1 and
  // group 1 in slots 2 and 3.
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
  std::vector<std::u16string> groups;
  PCRE2_SIZE start = 0;
  std::uint32_t options = 0;  // the text is checked as UTF-16 once, on the first call
  while (pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start,
                     options, data, nullptr) > 0) {
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    // Group 1 runs from ovector[2] to ovector[3] in UTF-16 code units; a group from 120 to 150
    // copies 30 units.
    groups.push_back(subject.substr(ovector[2], ovector[3] - ovector[2]));
    // The next search resumes at the end of the whole match. The pattern's literal text keeps
    // every match non-empty, so the loop always moves forward.
    start = ovector[1];
    options = PCRE2_NO_UTF_CHECK;
  }
  pcre2_match_data_free(data);
  pcre2_code_free(code);
  return groups.size();
}

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

}  // namespace

int main() {
  RegisterBuiltInComponents();
  // Line buffering writes each table row as soon as it is printed, even when stdout is a pipe.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::printf("## Regular-expression object\n\n");
  std::printf(
      "RegexObject::Create with the context pattern over a GBK trace answer, then\n"
      "GetSubMatch(i, 1) for every match, against PCRE2 (JIT, same options) matching the\n"
      "same text already in UTF-16 and copying each group (the peer of the aim: at most\n"
      "1.3x at 10,000 events). Ours includes the GBK to UTF-16 conversion of the subject\n"
      "and of every group back; the last peer column converts the subject from GBK inside\n"
      "its timing too. The clients take turns run by run. Times in ms, median of runs;\n"
      "page faults: minor faults of one run of ours (fresh pages the run touches).\n\n");
  std::printf(
      "| events | answer size | Vantrel | PCRE2 direct | ratio | PCRE2 from GBK | ratio | "
      "Vantrel per event | Vantrel page faults |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|\n");
  for (int events : {1000, 10000, 100000}) {
    const TextValue answer = Answer(events);
    // Converted before the runs, so the "PCRE2 direct" column leaves out the GBK conversion that
    // ours pays for.
    const std::u16string wide = GbkToWide(answer);
    const std::u16string pattern = GbkToWide(kContextPattern);
    const int runs = events >= 100000 ? 5 : 9;
    std::size_t ourCount = 0, peerCount = 0, convertedCount = 0;
    std::vector<double> ours, peer, converted, faults;
    for (int run = 0; run < runs; ++run) {
      // Faults are counted around our run only; the two peer runs fall outside this window.
      const long before = MinorFaults();
      ours.push_back(MedianMs(1, [&] {
        RegexObject regex;
        regex.Create(kContextPattern, answer);
        int count = regex.MatchCount();
        std::size_t bytes = 0;
        for (int i = 1; i <= count; ++i) bytes += regex.GetSubMatch(i, 1).size();
        // A run that reads no group bytes records zero matches, so the mismatch check below
        // catches matching that gives only empty groups.
        ourCount = bytes > 0 ? static_cast<std::size_t>(count) : 0;
      }));
      faults.push_back(static_cast<double>(MinorFaults() - before));
      peer.push_back(MedianMs(1, [&] { peerCount = Pcre2Direct(pattern, wide); }));
      // This peer converts the subject from GBK inside its own timing, which matches what ours
      // pays.
      converted.push_back(
          MedianMs(1, [&] { convertedCount = Pcre2Direct(pattern, GbkToWide(answer)); }));
    }
    if (ourCount != peerCount || ourCount != convertedCount ||
        ourCount != static_cast<std::size_t>(events)) {
      std::printf("MISMATCH: %zu vs %zu\n", ourCount, peerCount);
    }
    const double oursMs = Median(ours), peerMs = Median(peer), convertedMs = Median(converted);
    // The per-event column is ms times 1000 over events: 50 ms at 10,000 events prints 5.00 us.
    std::printf("| %d | %.1f MB | %.1f | %.1f | %.2fx | %.1f | %.2fx | %.2f us | %.0f |\n", events,
                answer.size() / 1048576.0, oursMs, peerMs, oursMs / peerMs, convertedMs,
                oursMs / convertedMs, oursMs * 1000.0 / events, Median(faults));
  }
  return 0;
}
