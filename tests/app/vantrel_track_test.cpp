// vantrel-track run as a program: every outcome through --json, the plain
// output, usage errors, trust in the trace service only through --ca-file,
// and many numbers in one run.
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TrackFixture.h"
#include "app/vantrel-track/TrackCommand.h"
#include "support/ChildProcess.h"
#include "support/StackAnswers.h"
#include "support/TestPki.h"
#include "support/TestServer.h"

using namespace vantrel;

namespace {

using Arguments = std::vector<std::string>;

ChildRun RunTrack(const Arguments& arguments) {
  Arguments argv = {VANTREL_TRACK_PROGRAM};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  ChildRun run = RunChild(argv, std::chrono::seconds(60));
  if (run.status == -1)
    ADD_FAILURE() << "vantrel-track did not finish";
  return run;
}

QJsonObject ParseObject(const std::string& text) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
  return document.object();
}

std::string Field(const QJsonObject& object, const char* name) {
  return object.value(name).toString().toStdString();
}

TEST(VantrelTrack, EveryOutcomeOfTheDemoNumbersAsJson) {
  for (const OutcomeRow& row : OutcomeRows()) {
    SCOPED_TRACE(row.number);
    const ChildRun run = RunTrack({"--demo", "--json", row.number});
    const QJsonObject object = ParseObject(run.out);
    EXPECT_EQ(object.keys(), (QStringList{"log", "number", "scratch", "status"}));
    EXPECT_EQ(Field(object, "number"), row.number);
    EXPECT_EQ(Field(object, "status"), row.status);
    EXPECT_EQ(Field(object, "log"), row.log);
    EXPECT_NE(Field(object, "scratch").find("_jqjsp({\"status\":"), std::string::npos);
    const std::string status = row.status;
    EXPECT_EQ(run.ExitCode(), status.empty() || status == kUnrecognised ? 1 : 0);
  }
}

TEST(VantrelTrack, PlainOutputIsTheStatusLineThenTheLog) {
  ChildRun run = RunTrack({"--demo", "VT100001"});
  EXPECT_EQ(run.ExitCode(), 0);
  EXPECT_EQ(run.out,
            "隼鸟快运\n"
            "2024-05-03 09:12:00  【杭州市】快件已签收，签收人：前台，感谢使用隼鸟快运\n"
            "2024-05-03 07:40:00  【杭州市】快递员 张三 正在派件\n"
            "2024-05-02 21:05:00  【杭州转运中心】快件已到达\n"
            "2024-05-01 16:30:00  【上海市】快件已揽收\n");

  run = RunTrack({"--demo", "VT100006"});
  EXPECT_EQ(run.ExitCode(), 1);
  EXPECT_EQ(run.out, std::string("\n") + kNoTrace + "\n");
}

TEST(VantrelTrack, UsageErrorsExitWithTwoAndAUsageLine) {
  struct Case {
    Arguments arguments;
    const char* says;
  };
  const std::vector<Case> cases = {
      {{}, "请输入快递单号"},
      {{"--json", ""}, "请输入快递单号"},
      {{"--bogus", "VT100001"}, "unknown option --bogus"},
      {{"VT100001", "--trace-host"}, "--trace-host needs a value"},
      {{"VT100001", ""}, "请输入快递单号"},
      {{"--jobs", "0", "VT100001"}, "--jobs needs a whole number from 1 to 64, not 0"},
      {{"--jobs=65", "VT100001", "VT100002"}, "not 65"},
      {{"--jobs", "two", "VT100001"}, "not two"},
      {{"--jobs=-1", "VT100001"}, "not -1"},
      {{"VT100001", "--jobs"}, "--jobs needs a value"},
      {{"--ca-file", "/nonexistent/ca.pem", "VT100001"}, "cannot read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    const ChildRun run = RunTrack(c.arguments);
    EXPECT_EQ(run.ExitCode(), 2);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("usage: vantrel-track"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

// --help and --version answer on standard output with 0 wherever they stand,
// and start no query even when a number is given.
TEST(VantrelTrack, HelpAndVersionAnswerOnStandardOutput) {
  struct Case {
    Arguments arguments;
    std::vector<std::string> says;
  };
  const std::vector<Case> cases = {
      {{"--help"},
       {"usage: vantrel-track [--detection-host", "--ca-file PEM", "--json", "--jobs N",
        "NUMBER... | -", "==> NUMBER <==", "--version", "Exit status", "\n  0  ", "\n  1  ",
        "\n  2  "}},
      {{"--demo", "VT100001", "--help"}, {"usage: vantrel-track"}},
      {{"--version"}, {"vantrel-track " VANTREL_PROJECT_VERSION "\n"}},
      {{"--json", "--version", "VT100001"}, {"vantrel-track " VANTREL_PROJECT_VERSION "\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const ChildRun run = RunTrack(c.arguments);
    EXPECT_EQ(run.ExitCode(), 0);
    EXPECT_EQ(run.err, "");
    for (const std::string& text : c.says)
      EXPECT_NE(run.out.find(text), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("隼鸟快运"), std::string::npos) << "a query ran";
  }
  EXPECT_EQ(RunTrack({"--version"}).out, "vantrel-track " VANTREL_PROJECT_VERSION "\n");
}

// The service runs in this test; the program trusts its authority only when
// told to with --ca-file, so verification is never off.
TEST(VantrelTrack, TheTraceServiceIsTrustedOnlyThroughCaFile) {
  DemoService& demo = SharedDemo();
  QTemporaryDir directory;
  ASSERT_TRUE(directory.isValid());
  const std::string pemPath = directory.filePath("demo-ca.pem").toStdString();
  std::ofstream(pemPath) << demo.CaPem();
  const Arguments hosts = {"--detection-host", demo.DetectionHost(), "--trace-host",
                           demo.TraceHost()};

  auto with = [&hosts](Arguments more) {
    more.insert(more.begin(), hosts.begin(), hosts.end());
    return more;
  };
  ChildRun run = RunTrack(with({"--json", "VT100003"}));
  EXPECT_EQ(run.ExitCode(), 1);
  EXPECT_EQ(Field(ParseObject(run.out), "status"), "");

  run = RunTrack(with({"--ca-file", pemPath, "--json", "VT100003"}));
  EXPECT_EQ(run.ExitCode(), 0);
  EXPECT_EQ(Field(ParseObject(run.out), "status"), "海鹦物流");
}

// The demo service of this test, trusted through --ca-file, as every run below asks it.
class VantrelTrackList : public testing::Test {
 protected:
  void SetUp() override {
    DemoService& demo = SharedDemo();
    ASSERT_TRUE(directory_.isValid());
    pemPath_ = directory_.filePath("demo-ca.pem").toStdString();
    std::ofstream(pemPath_) << demo.CaPem();
    hosts_ = {"--detection-host", demo.DetectionHost(), "--trace-host",
              demo.TraceHost(),   "--ca-file",          pemPath_};
  }

  Arguments With(const Arguments& more) const {
    Arguments arguments = hosts_;
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
  }

  // The program with `input` on its standard input.
  ChildRun RunWithInput(const Arguments& arguments, const std::string& input) {
    const std::string path = directory_.filePath("numbers.txt").toStdString();
    std::ofstream(path, std::ios::binary) << input;
    Arguments argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" < \"" + path + "\"",
                      VANTREL_TRACK_PROGRAM};
    const Arguments all = With(arguments);
    argv.insert(argv.end(), all.begin(), all.end());
    return RunChild(argv, std::chrono::seconds(120));
  }

  QTemporaryDir directory_;
  std::string pemPath_;
  Arguments hosts_;
};

// Found, not found, unknown to detection and long answers, mixed, so that
// queries of unlike lengths overlap and end out of order.
std::vector<std::string> TwentyNumbers() {
  std::vector<std::string> numbers;
  const std::vector<std::string> pool = {"VTE200",   "VT100001", "VT100006", "VT100003",
                                         "NOSUCH42", "VT100005", "VT200002", "VT100004",
                                         "VTE25",    "VT100002"};
  for (int i = 0; i < 20; ++i) numbers.push_back(pool[(i * 3) % pool.size()]);
  return numbers;
}

// Line by line what one run per number prints, in the order given, and a
// number not found among them stops none of the rest.
TEST_F(VantrelTrackList, TwentyNumbersAtFourJobsPrintWhatTwentySingleRunsPrint) {
  const std::vector<std::string> numbers = TwentyNumbers();
  // A number's single runs, once for each number that recurs.
  std::map<std::string, std::pair<ChildRun, ChildRun>> single;
  std::string jsonLines, textBlocks;
  int anyNotFound = 0;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (!single.contains(numbers[i]))
      single[numbers[i]] = {RunTrack(With({"--json", numbers[i]})), RunTrack(With({numbers[i]}))};
    const auto& [json, text] = single[numbers[i]];
    ASSERT_EQ(json.ExitCode(), text.ExitCode()) << numbers[i];
    anyNotFound |= json.ExitCode();
    jsonLines += json.out;
    textBlocks += (i > 0 ? "\n==> " : "==> ") + numbers[i] + " <==\n" + text.out;
  }
  ASSERT_EQ(anyNotFound, 1);

  Arguments arguments = {"--jobs", "4", "--json"};
  arguments.insert(arguments.end(), numbers.begin(), numbers.end());
  ChildRun run = RunTrack(With(arguments));
  EXPECT_EQ(run.ExitCode(), 1);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, jsonLines);
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 20);

  arguments.erase(arguments.begin() + 2);
  run = RunTrack(With(arguments));
  EXPECT_EQ(run.ExitCode(), 1);
  EXPECT_EQ(run.out, textBlocks);
}

TEST_F(VantrelTrackList, ExitsWithZeroOnlyWhenEveryNumberIsFound) {
  struct Case {
    Arguments numbers;
    int exitCode;
  };
  const std::vector<Case> cases = {
      {{"VT100001", "VT100003", "VTE25"}, 0},
      {{"VT100001", "VT100003", "VT100004"}, 1},  // the last: unrecognised
      {{"VT100006", "VT100001"}, 1},              // the first: no trace
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.numbers));
    Arguments arguments = {"--json", "--jobs=2"};
    arguments.insert(arguments.end(), c.numbers.begin(), c.numbers.end());
    const ChildRun run = RunTrack(With(arguments));
    EXPECT_EQ(run.ExitCode(), c.exitCode);
    std::istringstream lines(run.out);
    std::string line;
    for (const std::string& number : c.numbers) {
      ASSERT_TRUE(std::getline(lines, line));
      EXPECT_EQ(Field(ParseObject(line), "number"), number);
    }
    EXPECT_FALSE(std::getline(lines, line)) << line;
  }
}

// "-" stands for the lines of standard input, in its place among the numbers.
TEST_F(VantrelTrackList, DashReadsTheNumbersFromStandardInput) {
  ChildRun run = RunWithInput({"--json", "VT100003", "-", "VT100001"},
                              "VTE25\r\n\n  VT100006\t\n   \nVT100005");
  EXPECT_EQ(run.ExitCode(), 1);
  std::istringstream lines(run.out);
  std::string line;
  for (const char* number : {"VT100003", "VTE25", "VT100006", "VT100005", "VT100001"}) {
    ASSERT_TRUE(std::getline(lines, line)) << number;
    EXPECT_EQ(Field(ParseObject(line), "number"), number);
  }
  EXPECT_FALSE(std::getline(lines, line));

  // One number from standard input is still a list: headed.
  run = RunWithInput({"-"}, "VT100003\n");
  EXPECT_EQ(run.ExitCode(), 0);
  EXPECT_EQ(run.out, "==> VT100003 <==\n海鹦物流\n");

  run = RunWithInput({"-"}, "\n \r\n");
  EXPECT_EQ(run.ExitCode(), 2);
  EXPECT_NE(run.err.find("请输入快递单号"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

// A terminal sees the progress after each query, wiped before each block and
// at the end; anything else sees nothing on standard error.
TEST_F(VantrelTrackList, ProgressGoesToATerminalOnly) {
  // The process already trusts the demo service: no --ca-file, which would
  // replace that trust for the tests that follow.
  Arguments arguments = {"vantrel-track", "--jobs", "1", "VT100001", "VT100006", "VT100003"};
  arguments.insert(arguments.begin() + 1, hosts_.begin(), hosts_.begin() + 4);
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  for (const bool terminal : {true, false}) {
    SCOPED_TRACE(terminal);
    std::istringstream in;
    std::ostringstream out, err;
    EXPECT_EQ(RunTrackCommand(static_cast<int>(argv.size()), argv.data(), in, out, err, terminal),
              1);
    EXPECT_NE(out.str().find("==> VT100003 <==\n海鹦物流\n"), std::string::npos);
    if (!terminal) {
      EXPECT_EQ(err.str(), "");
      continue;
    }
    const std::string wipe = "\r" + std::string(std::strlen("1/3 done, 0 not found"), ' ') + "\r";
    EXPECT_EQ(err.str(), "\r1/3 done, 0 not found" + wipe + "\r2/3 done, 1 not found" + wipe +
                             "\r3/3 done, 1 not found" + wipe);
  }
}

// A trace answer that overflows the script engine's native stack costs the
// engine's process, never the program's: the query ends as unrecognised.
TEST(VantrelTrack, AnAnswerThatOverflowsTheEngineEndsTheQueryNormally) {
  TestServer detection;
  detection.SetReply({.body = "[{\"comCode\":\"vt\",\"id\":\"\",\"noCount\":1}]"});
  TestServer trace(TestCertKind::Good);
  const std::vector<std::string> arguments = {
      "--detection-host", "127.0.0.1:" + std::to_string(detection.Port()),
      "--trace-host",     "127.0.0.1:" + std::to_string(trace.Port()),
      "--ca-file",        TestCaPemPath(),
      "--json",           "VT1"};
  for (const StackAnswer& answer : StackAnswers()) {
    SCOPED_TRACE(answer.name);
    trace.SetReply({.body = answer.text});
    const ChildRun run = RunTrack(arguments);
    EXPECT_EQ(run.ExitCode(), 1);
    const QJsonObject object = ParseObject(run.out);
    EXPECT_EQ(Field(object, "status"), "");
    EXPECT_EQ(Field(object, "log"), kNoTrace);
  }
}

// The script hosts of a program killed mid-query: the program's end is theirs.
TEST(VantrelTrack, ScriptHostsEndWithTheirProgram) {
  TestServer detection;
  detection.SetReply({.body = "[{\"comCode\":\"vt\",\"id\":\"\",\"noCount\":1}]"});
  TestServer trace(TestCertKind::Good);
  trace.SetReply({.body = "while(1){}"});
  const StartedChild spawned = StartChild(
      {VANTREL_TRACK_PROGRAM, "--detection-host", "127.0.0.1:" + std::to_string(detection.Port()),
       "--trace-host", "127.0.0.1:" + std::to_string(trace.Port()), "--ca-file", TestCaPemPath(),
       "VT1"});
  ASSERT_GT(spawned.pid, 0);
  const pid_t program = spawned.pid;
  // The hosts are the program's children; one runs the answer.
  auto hosts = [program] {
    std::vector<std::pair<pid_t, char>> found;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(program) + "/task")) {
      std::ifstream children(task.path() / "children");
      for (pid_t pid; children >> pid;) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t end = line.rfind(')');
        if (end != std::string::npos && end + 2 < line.size())
          found.push_back({pid, line[end + 2]});
      }
    }
    return found;
  };
  std::vector<std::pair<pid_t, char>> running;
  for (int i = 0; i < 1000; ++i) {
    running = hosts();
    if (std::any_of(running.begin(), running.end(), [](auto& h) { return h.second == 'R'; }))
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(program, SIGKILL);
  FinishChild(spawned, std::chrono::seconds(60));
  ASSERT_FALSE(running.empty());
  // Gone, or a zombie for whoever reaps orphans: never still running.
  for (auto [pid, state] : running) {
    bool ended = false;
    for (int i = 0; i < 400 && !ended; ++i) {
      std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
      std::string line;
      ended = !std::getline(stat, line) || line.substr(line.rfind(')') + 2, 1) == "Z";
      if (!ended)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(ended) << pid;
  }
}

}  // namespace
