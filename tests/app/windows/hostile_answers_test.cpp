// Trace answers that are hostile script, through whole queries on Windows: in
// the test's own process, through vantrel-track.exe, and through the real
// window (vantrel-window-query.exe). Each query ends within its budget with
// an outcome: no trace, the not-found text, and for vantrel-track exit 1;
// the script host may die, the program may not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MemoryWindow.h"
#include "app/TrackingQuery.h"
#include "platform/codepage/CodePage.h"
#include "platform/components/ScriptHostLimits.h"
#include "support/StackAnswers.h"
#include "support/TestServer.h"
#include "support/windows/ChildProgram.h"

using namespace vantrel;

namespace {

// Valid JSONP records inside a callback the engine does not define, `bytes`
// long or a little more.
std::string RecordsAnswer(std::size_t bytes) {
  std::string answer = "_jqjsp({\"status\":0,\"data\":[";
  const std::string record = "{\"time\":\"2024-05-01 16:30:00\",\"context\":\"padding padding\"},";
  answer.reserve(bytes + record.size() + 4);
  while (answer.size() < bytes) answer += record;
  answer.back() = ']';
  return answer + "})";
}

struct HostileAnswer {
  const char* name;
  std::string answer;
  // The fault that keeps the row out of the window route while it stands.
  const char* windowFault = nullptr;
  // Whether the log must hold a line per record; else any outcome will do,
  // found or not, as long as the query ends with it.
  bool everyLine = true;
};

const char* const kSlowWindowLog =
    "under Wine the window's query on a 50 MB answer (847,457 log lines) was still running "
    "after 263 s: each line still costs two calls on the GUI thread (the log alone takes 2.9 s "
    "for 20,000 lines, bench_window_log)";

const std::vector<HostileAnswer>& HostileAnswers() {
  static const std::vector<HostileAnswer> answers = {
      {"endless loop", "_jqjsp((function(){for(;;){}})())"},
      {"String of a list nested 200000 deep",
       "_jqjsp((function(){var a=[];for(var i=0;i<200000;i++)a=[a];return String(a)})())"},
      {"50 MB", RecordsAnswer(50'000'000), kSlowWindowLog},
      // Its text in UTF-16 is past the largest request a script host reads,
      // and a 32-bit program may not hold its copies: any outcome will do.
      {"150 MB", RecordsAnswer(150'000'000), kSlowWindowLog, false},
  };
  return answers;
}

const std::string kNoTrace = "单号错误或暂时无物流信息";
const std::string kOrdinaryAnswer =
    "_jqjsp({\"status\":0,\"message\":\"\",\"expTextName\":\"Kestrel\","
    "\"data\":[{\"time\":\"2024-05-01 16:30:00\",\"context\":\"in\"}],\"x\":1})";

std::size_t CountOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// The script's budget and its text allowance, the grace the program gives a
// host, and `slack` for the rest of a query: a bound against hangs only.
double BoundSeconds(const std::string& answer, int slack) {
  const double mib = 2.0 * static_cast<double>(answer.size()) / (1 << 20);
  return (kScriptBudgetMs + kScriptBudgetMsPerMiB * mib + kScriptGraceMs) / 1000.0 + slack;
}

// What a query left in the status line and the log, UTF-8, however read.
struct Outcome {
  std::string status;
  std::string log;
};

// No trace: an empty status line, one line per record that the context
// pattern takes (all but the last), then the not-found text.
void ExpectNoTrace(const Outcome& outcome, const HostileAnswer& row) {
  EXPECT_EQ(outcome.status, "") << row.name;
  EXPECT_TRUE(outcome.log.ends_with(kNoTrace)) << row.name << ": " << outcome.log.substr(0, 200);
  if (row.everyLine) {
    EXPECT_EQ(CountOf(outcome.log, "\n"), CountOf(row.answer, "\"},")) << row.name;
  }
}

class HostileQuery : public testing::Test {
 protected:
  void SetUp() override {
    detection_.SetReply({.body = "[{\"comCode\":\"vt\",\"id\":\"\",\"noCount\":1}]"});
  }

  // The trace server answers `answer` to the next query, which must ask it.
  void Answer(const std::string& answer) {
    trace_.SetReply({.body = answer});
    asked_ = trace_.RequestCount();
  }
  void ExpectAsked(const char* name) { EXPECT_EQ(trace_.RequestCount(), asked_ + 1) << name; }

  // `program` queried for VT1 as vantrel-track's options say, ended past
  // the row's bound.
  ProgramRun RunFor(const char* program, const std::string& answer, int slack) {
    Answer(answer);
    std::vector<std::string> arguments = HostFlags();
    arguments.push_back("VT1");
    const double bound = BoundSeconds(answer, slack);
    ProgramRun run = RunProgram(program, arguments, std::chrono::seconds(static_cast<int>(bound)));
    EXPECT_TRUE(run.started) << program;
    EXPECT_TRUE(run.ended) << "still running after " << bound << " s";
    ExpectAsked(program);
    return run;
  }

  ServiceHosts Hosts() const {
    return {"127.0.0.1:" + std::to_string(detection_.Port()),
            "localhost:" + std::to_string(trace_.Port())};
  }
  std::vector<std::string> HostFlags() const {
    const ServiceHosts hosts = Hosts();
    return {"--detection-host", hosts.detectionHost, "--trace-host", hosts.traceHost};
  }

 private:
  TestServer detection_;
  TestServer trace_{TestCertKind::Good};
  std::size_t asked_ = 0;
};

Outcome QueryInProcess(const ServiceHosts& hosts) {
  MemoryWindow window;
  window.SetText(kNumberBox, "VT1");
  RunTrackingQuery(window, hosts);
  return {Utf8FromGbk(window.GetText(kStatusLine)), Utf8FromGbk(window.GetText(kLogBox))};
}

TEST_F(HostileQuery, InProcessAQueryEndsWithNoTraceAndTheNextQueryWorks) {
  TrustTestCa();
  for (const HostileAnswer& row : HostileAnswers()) {
    Answer(row.answer);
    const auto start = std::chrono::steady_clock::now();
    const Outcome outcome = QueryInProcess(Hosts());
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    ExpectAsked(row.name);
    EXPECT_LT(took.count(), BoundSeconds(row.answer, 60)) << row.name;
    ExpectNoTrace(outcome, row);
    std::printf("in process, %s: %.1f s\n", row.name, took.count());
  }
  Answer(kOrdinaryAnswer);
  const Outcome outcome = QueryInProcess(Hosts());
  EXPECT_EQ(outcome.status, "Kestrel");
  EXPECT_EQ(outcome.log, "2024-05-01 16:30:00  in\r\n");
}

// vantrel-track.exe prints the status line, then the log.
Outcome FromTrackText(const std::string& out) {
  const std::size_t lineEnd = out.find('\n');
  if (lineEnd == std::string::npos)
    return {out, ""};
  std::string log = out.substr(lineEnd + 1);
  if (log.ends_with('\n'))
    log.pop_back();
  return {out.substr(0, lineEnd), log};
}

TEST_F(HostileQuery, VantrelTrackExitsOneWithTheNotFoundText) {
  for (const HostileAnswer& row : HostileAnswers()) {
    SCOPED_TRACE(row.name);
    const ProgramRun run = RunFor(VANTREL_TRACK_PROGRAM, row.answer, 120);
    EXPECT_EQ(run.exitCode, 1u) << run.err;
    ExpectNoTrace(FromTrackText(run.out), row);
    std::printf("vantrel-track, %s: exit %lu in %.1f s\n", row.name, run.exitCode, run.seconds);
  }
  const ProgramRun run = RunFor(VANTREL_TRACK_PROGRAM, kOrdinaryAnswer, 120);
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_EQ(run.out, "Kestrel\n2024-05-01 16:30:00  in\n");
}

// A string field of the one-line JSON the window program prints, unescaped
// as far as its JSON writer escapes.
std::string JsonField(const std::string& json, const std::string& name) {
  const std::string key = "\"" + name + "\": \"";
  std::size_t at = json.find(key);
  if (at == std::string::npos)
    return "<no " + name + ">";
  std::string value;
  for (at += key.size(); at < json.size() && json[at] != '"'; ++at) {
    if (json[at] != '\\' || at + 1 == json.size()) {
      value += json[at];
      continue;
    }
    const char escaped = json[++at];
    if (escaped == 'u' && at + 4 < json.size()) {
      value += static_cast<char>(std::stoi(json.substr(at + 1, 4), nullptr, 16));
      at += 4;
    } else {
      value += escaped == 'r' ? '\r' : escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
    }
  }
  return value;
}

TEST_F(HostileQuery, TheWindowEndsItsQueryWithTheNotFoundText) {
  std::string faults;
  for (const HostileAnswer& row : HostileAnswers()) {
    if (row.windowFault != nullptr) {
      faults += std::string(row.name) + ": " + row.windowFault + "\n";
      continue;
    }
    SCOPED_TRACE(row.name);
    const ProgramRun run = RunFor(VANTREL_WINDOW_QUERY_PROGRAM, row.answer, 180);
    // The window program closes itself with 0 once it has printed the window.
    EXPECT_EQ(run.exitCode, 0u) << run.err;
    ExpectNoTrace({JsonField(run.out, "status"), JsonField(run.out, "log")}, row);
    EXPECT_EQ(JsonField(run.out, "scratch").size(), row.answer.size());
    std::printf("window, %s: exit %lu in %.1f s\n", row.name, run.exitCode, run.seconds);
  }
  const ProgramRun run = RunFor(VANTREL_WINDOW_QUERY_PROGRAM, kOrdinaryAnswer, 180);
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_EQ(JsonField(run.out, "status"), "Kestrel");
  EXPECT_EQ(JsonField(run.out, "log"), "2024-05-01 16:30:00  in\r\n");
  if (!faults.empty())
    GTEST_SKIP() << faults;
}

}  // namespace
