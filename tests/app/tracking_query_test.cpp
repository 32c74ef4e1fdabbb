// The tracking query on the in-memory window: every outcome, the edge cases
// of the answers' forms, the requests as the services receive them, and the
// exact sequence of control operations.
#include <new>
#include <thread>

#include <gtest/gtest.h>

#include "TrackFixture.h"
#include "platform/com/Com.h"
#include "support/TestServer.h"

using namespace vantrel;

namespace {

// Every trace request ends in this one fixed query, whatever the number; the request tests append
// it after "/code/number" to build the exact target they expect.
constexpr const char* kTraceQuery =
    "?mailNo=619283317807&tk=3c90e5d1&tm=1523370764629&callback=_jqjsp&_1523370764630=";

// Splits a log at each "\r\n"; a trailing piece without a break is kept only when non-empty, so
// "a\r\nb" gives {"a", "b"}, "a\r\n" gives {"a"} and an empty log gives no lines.
std::vector<TextValue> LinesOf(const TextValue& log) {
  std::vector<TextValue> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = log.find("\r\n", start)) != TextValue::npos; start = end + 2) {
    lines.push_back(log.substr(start, end - start));
  }
  if (start < log.size()) {
    lines.push_back(log.substr(start));
  }
  return lines;
}

// The rows are UTF-8 while the window holds GBK, so each expected value goes through Gbk before
// the comparison.
TEST(TrackingQuery, EveryOutcomeOfTheDemoNumbers) {
  DemoService& demo = SharedDemo();
  for (const OutcomeRow& row : OutcomeRows()) {
    SCOPED_TRACE(row.number);
    const QueryOutcome outcome = RunOnMemoryWindow(row.number, DemoHosts(demo));
    EXPECT_EQ(outcome.status, Gbk(row.status));
    EXPECT_EQ(outcome.log, Gbk(row.log));
  }
}

TEST(TrackingQuery, ScratchBoxKeepsTheConvertedAnswerWithTheListEndReplaced) {
  DemoService& demo = SharedDemo();
  // The expected scratch text is the demo's raw trace answer with the first "\"}]," turned into
  // "\"},"; the assertion comes first because replace with a position of npos would throw instead
  // of failing the test.
  const std::string answer = DemoCatalogue().at("VT100001").traceAnswer;
  ASSERT_NE(answer.find("\"}],"), std::string::npos);
  std::string expected = answer;
  expected.replace(expected.find("\"}],"), 4, "\"},");

  EXPECT_EQ(RunOnMemoryWindow("VT100001", DemoHosts(demo)).scratch, Gbk(expected));
}

// Only the replacement in the scratch box gives the last record the ending
// that the context pattern looks for: a single event shows it plainly.
TEST(TrackingQuery, TheLastAndOnlyEventIsFound) {
  DemoService& demo = SharedDemo();
  // A trace with exactly one event, registered under a number of its own through SetCase so that
  // no demo row is disturbed.
  DemoTrace trace{
      0, "", "kestrel", "ONE1", true, "隼鸟快运", {{"2024-01-02 03:04:05", "", "已签收"}}};
  demo.SetCase("ONE1", {"kestrel", DemoDetectionAnswer("kestrel"), DemoTraceAnswer(trace)});

  // An event line is the time, two blanks, the description and "\r\n".
  EXPECT_EQ(RunOnMemoryWindow("ONE1", DemoHosts(demo)).log, Gbk("2024-01-02 03:04:05  已签收\r\n"));
}

TEST(TrackingQuery, EventsWithoutATimeBeginWithTwoBlanks) {
  const QueryOutcome outcome = RunOnMemoryWindow("VT200002", DemoHosts(SharedDemo()));
  const std::vector<TextValue> lines = LinesOf(outcome.log);
  // The third event has no time, so its line starts directly with the two blanks that follow the
  // time field.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], Gbk("2024-05-07 15:00:00  【南京市】快件已签收"));
  EXPECT_EQ(lines[1], Gbk("2024-05-07 09:30:00  【南京市】正在派件"));
  EXPECT_EQ(lines[2], Gbk("  【南京市】网点补录：包裹外包装完好"));
}

TEST(TrackingQuery, EqualTimeStampsAreOrderedByDescriptionAndEscapesStay) {
  DemoService& demo = SharedDemo();
  DemoTrace trace{0,
                  "",
                  "heron",
                  "SAME1",
                  true,
                  "苍鹭速递",
                  {{"2024-02-01 10:00:00", "", "Alpha \\\"quoted\\\" C:\\\\box \\u4e2d"},
                   {"2024-02-01 10:00:00", "", "Charlie"},
                   {"2024-02-01 10:00:00", "", "Bravo"},
                   {"2024-02-01 09:00:00", "", "Zulu earlier"}}};
  demo.SetCase("SAME1", {"heron", DemoDetectionAnswer("heron"), DemoTraceAnswer(trace)});

  // All three 10:00:00 events come out in descending order of description (Charlie, Bravo, Alpha)
  // ahead of the earlier event; backslash escapes reach the log as literal text, and the
  // expectation skips Gbk because it is plain ASCII.
  EXPECT_EQ(RunOnMemoryWindow("SAME1", DemoHosts(demo)).log,
            "2024-02-01 10:00:00  Charlie\r\n"
            "2024-02-01 10:00:00  Bravo\r\n"
            "2024-02-01 10:00:00  Alpha \\\"quoted\\\" C:\\\\box \\u4e2d\r\n"
            "2024-02-01 09:00:00  Zulu earlier\r\n");
}

TEST(TrackingQuery, DemoEscapesAndChineseTextStandAsSent) {
  const QueryOutcome outcome = RunOnMemoryWindow("VT200001", DemoHosts(SharedDemo()));
  const std::vector<TextValue> lines = LinesOf(outcome.log);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], Gbk("2024-05-06 11:00:00  【广州市】已放入\\\"南门\\\"快递柜，路径 "
                          "D:\\\\柜\\\\A3，取件码 \\u0038\\u0031"));
  EXPECT_EQ(outcome.status, Gbk("隼鸟快运"));
}

TEST(TrackingQuery, ManyEventsComeOutNewestFirstWithoutMarkup) {
  const QueryOutcome outcome = RunOnMemoryWindow("VTE300", DemoHosts(SharedDemo()));
  const std::vector<TextValue> lines = LinesOf(outcome.log);
  ASSERT_EQ(lines.size(), 300u);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    // The first 19 bytes are the fixed-width "YYYY-MM-DD hh:mm:ss" stamp, so byte order is time
    // order and a strict greater-than proves newest first with no equal neighbours.
    ASSERT_GT(lines[i - 1].substr(0, 19), lines[i].substr(0, 19)) << i;
  }
  EXPECT_EQ(outcome.log.find("<i>"), TextValue::npos);
  EXPECT_EQ(outcome.log.find("<\\/i>"), TextValue::npos);
  EXPECT_EQ(lines.back(), Gbk("2024-03-01 08:00:00  【上海市】第1站：快件已揽收"));
}

// Both requests exactly as the two fetch functions build them, against
// servers that record every byte; detection unreachable sends "//".
TEST(TrackingQuery, RequestsAsTheServicesReceiveThem) {
  // Detection is served without TLS; the trace server presents a certificate from the test CA,
  // which TrustTestCa adds so that verification passes.
  TestServer detection;
  TestServer trace(TestCertKind::Good);
  TrustTestCa();
  detection.SetReply({.body = DemoDetectionAnswer("kestrel")});
  DemoTrace answer{0, "", "kestrel", "VT-1", true, "隼鸟快运", {{"2024-01-01 00:00:00", "", "x"}}};
  trace.SetReply({.body = DemoTraceAnswer(answer)});
  const std::string detectionHost = "127.0.0.1:" + std::to_string(detection.Port());
  const std::string traceHost = "127.0.0.1:" + std::to_string(trace.Port());

  const QueryOutcome outcome = RunOnMemoryWindow("VT-1", {detectionHost, traceHost});
  EXPECT_EQ(outcome.status, Gbk("隼鸟快运"));

  ASSERT_EQ(detection.RequestCount(), 1u);
  const RecordedRequest asked = detection.LastRequest();
  // The number goes into the detection query string as typed.
  EXPECT_EQ(asked.requestLine, "GET /autonumber/autoComNum?text=VT-1 HTTP/1.1");
  EXPECT_EQ(
      asked.headerLines,
      (std::vector<std::string>{
          "Host: " + detectionHost,
          "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)",
          "Accept: text/html, application/xhtml+xml, */*", "Accept-Encoding: gbk, GB2312",
          "Accept-Language: zh-cn", "Cache-Control: no-cache"}));

  ASSERT_EQ(trace.RequestCount(), 1u);
  const RecordedRequest traced = trace.LastRequest();
  // The trace target is "/", the company code from detection, "/", the number and the fixed query;
  // the Referer header repeats it as a full https URL.
  const std::string target = std::string("/kestrel/VT-1") + kTraceQuery;
  EXPECT_EQ(traced.requestLine, "GET " + target + " HTTP/1.1");
  EXPECT_EQ(
      traced.headerLines,
      (std::vector<std::string>{
          "Host: " + traceHost, "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)",
          "Accept: */*", "Referer: https://" + traceHost + target, "Accept-Language: zh-cn"}));
}

TEST(TrackingQuery, UnreachableDetectionStillAsksTheTraceWithAnEmptyCode) {
  TestServer trace(TestCertKind::Good);
  TrustTestCa();
  DemoTrace answer{0, "", "", "VT9", true, "隼鸟快运", {{"2024-01-01 00:00:00", "", "x"}}};
  trace.SetReply({.body = DemoTraceAnswer(answer)});
  // A loopback port with no listener makes detection fail, so the company code is empty and the
  // target starts with "//".
  const std::string closed = "127.0.0.1:" + std::to_string(UnusedLoopbackPort());

  const QueryOutcome outcome =
      RunOnMemoryWindow("VT9", {closed, "127.0.0.1:" + std::to_string(trace.Port())});

  ASSERT_EQ(trace.RequestCount(), 1u);
  EXPECT_EQ(trace.LastRequest().requestLine, std::string("GET //VT9") + kTraceQuery + " HTTP/1.1");
  EXPECT_EQ(outcome.status, Gbk("隼鸟快运"));
  EXPECT_EQ(outcome.log, "2024-01-01 00:00:00  x\r\n");
}

// Records the control operations, to check that a query reaches the window
// only through them, in the order of its steps, and skips none.
class RecordingWindow : public MemoryWindow {
 public:
  // One entry per control call, in call order, naming the operation and the control.
  std::vector<std::string> operations;

  TextValue GetText(ControlId id) override {
    operations.push_back("get " + Name(id));
    return MemoryWindow::GetText(id);
  }
  void SetText(ControlId id, const TextValue& text) override {
    operations.push_back("set " + Name(id));
    MemoryWindow::SetText(id, text);
  }
  void AppendText(ControlId id, const TextValue& text) override {
    operations.push_back("append " + Name(id));
    MemoryWindow::AppendText(id, text);
  }
  void SetSelectionStart(ControlId id, int offset) override {
    operations.push_back("select " + Name(id) + " " + std::to_string(offset));
    MemoryWindow::SetSelectionStart(id, offset);
  }
  // Recorded and then passed on, so the base window's result still reaches the caller.
  std::optional<TextValue> ReplaceTextEnd(ControlId id, std::size_t from, const TextValue& text,
                                          std::uint64_t userEdits) override {
    operations.push_back("replace end " + Name(id));
    return MemoryWindow::ReplaceTextEnd(id, from, text, userEdits);
  }

 private:
  // Any control outside the four the query uses is recorded as "other", which would then break the
  // comparison.
  static std::string Name(ControlId id) {
    switch (id) {
      case kNumberBox:
        return "number";
      case kLogBox:
        return "log";
      case kStatusLine:
        return "status";
      case kScratchBox:
        return "scratch";
      default:
        return "other";
    }
  }
};

// The expected list is assembled from the head, an optional "set status" for a message, two
// scratch reads, the steps of each event, a fixed tail and an optional "append log"; for VT100001
// with "reee" that is 8 + 2 + 6 + 3×2 + 3 = 25 operations.
TEST(TrackingQuery, ControlOperationsFollowTheStepsAndNoneIsSkipped) {
  const std::vector<std::string> head = {"set log",     "get number", "get number",
                                         "append log",  "set status", "append scratch",
                                         "get scratch", "set scratch"};
  // The first event line rewrites the whole log to take the markup out; once
  // the log is known, a line rewrites only the log's end, markup or not.
  const std::vector<std::string> rewritten = {"append log", "get log", "set log",
                                              "get log",    "set log", "select log 1"};
  const std::vector<std::string> endReplaced = {"replace end log", "select log 1"};
  struct Case {
    const char* number;
    bool detectionReachable;
    const char* events;  // 'r' rewritten whole, 'e' end replaced, in answer order
    bool message;
    bool noCompany;
  };
  // The last case reuses VT100001 with detection unreachable: no events and no company, so the
  // error text is appended to the log after the tail.
  for (const Case c :
       {Case{"VT100005", true, "re", true, false}, Case{"VT100001", true, "reee", false, false},
        Case{"VT100003", true, "", false, false}, Case{"VT100001", false, "", false, true}}) {
    SCOPED_TRACE(c.number);
    DemoService& demo = SharedDemo();
    ServiceHosts hosts = DemoHosts(demo);
    if (!c.detectionReachable) {
      hosts.detectionHost = "127.0.0.1:" + std::to_string(UnusedLoopbackPort());
    }
    RecordingWindow window;
    // Set through the base class so that filling in the number is not recorded as one of the
    // query's operations.
    window.MemoryWindow::SetText(kNumberBox, c.number);
    RunTrackingQuery(window, hosts);

    std::vector<std::string> expected = head;
    if (c.message) {
      expected.push_back("set status");
    }
    expected.insert(expected.end(), {"get scratch", "get scratch"});
    for (const char* event = c.events; *event != '\0'; ++event) {
      const std::vector<std::string>& steps = *event == 'r' ? rewritten : endReplaced;
      expected.insert(expected.end(), steps.begin(), steps.end());
    }
    expected.insert(expected.end(), {"get log", "set log", "get status"});
    if (c.noCompany) {
      expected.push_back("append log");
    }
    EXPECT_EQ(window.operations, expected);
  }
}

// The two queries run at the same time on separate threads and separate windows; each must keep
// its own output, and the COM nesting count each thread reads afterwards must be back to 0.
TEST(TrackingQuery, QueriesOnTwoThreadsKeepTheirOwnResultsAndComCounts) {
  DemoService& demo = SharedDemo();
  QueryOutcome first, second;
  int comLeftFirst = -1, comLeftSecond = -1;
  std::thread a([&] {
    first = RunOnMemoryWindow("VTE200", DemoHosts(demo));
    comLeftFirst = ComNestingCount();
  });
  std::thread b([&] {
    second = RunOnMemoryWindow("VT200002", DemoHosts(demo));
    comLeftSecond = ComNestingCount();
  });
  a.join();
  b.join();
  EXPECT_EQ(LinesOf(first.log).size(), 200u);
  EXPECT_EQ(LinesOf(second.log).size(), 3u);
  EXPECT_EQ(second.status, Gbk("苍鹭速递"));
  EXPECT_EQ(comLeftFirst, 0);
  EXPECT_EQ(comLeftSecond, 0);
}

}  // namespace

namespace {

// A window whose scratch box fails to take the answer, as a window out of
// memory would.
class OutOfMemoryWindow : public MemoryWindow {
 public:
  // Only appends to the scratch box throw; every other control behaves as a normal memory window.
  void AppendText(ControlId id, const TextValue& text) override {
    if (id == kScratchBox)
      throw std::bad_alloc();
    MemoryWindow::AppendText(id, text);
  }
};

// The query itself must absorb the bad_alloc: the status set beforehand is cleared and the log
// ends with the no-trace text, and a query that follows on a fresh window still gives the full
// result.
TEST(TrackingQuery, AFailedAllocationEndsTheQueryAsOneWithoutATrace) {
  OutOfMemoryWindow window;
  window.SetText(kNumberBox, "VT100001");
  window.SetText(kStatusLine, "before");
  RunTrackingQuery(window, DemoHosts(SharedDemo()));
  EXPECT_EQ(window.GetText(kStatusLine), "");
  EXPECT_TRUE(window.GetText(kLogBox).ends_with(Gbk("单号错误或暂时无物流信息")));
  // The next query on a sound window is whole.
  EXPECT_EQ(RunOnMemoryWindow("VT100001", DemoHosts(SharedDemo())).status, Gbk("隼鸟快运"));
}

}  // namespace
