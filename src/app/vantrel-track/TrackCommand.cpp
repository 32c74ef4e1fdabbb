/*
 * Turns the command line into options, reads any numbers from standard input, sets up the
 * services, runs the queries and prints each result as a text block or a JSON line.
 * RunTrackCommand calls ParseTrackArguments first, then ReadTrackNumbers unless --help or
 * --version was given, then SetUpTrackServices. One number runs RunTrackQuery directly. A list
 * goes through RunTrackBatch, whose ordered deliveries and progress reports feed a ListPrinter
 * that keeps the terminal's progress line apart from the blocks. The exit code is 0 when every
 * number was found, 1 when one was not, and 2 on a usage error.
 */
#include "app/vantrel-track/TrackCommand.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string_view>

#include "app/StatusTexts.h"
#include "app/TrackingQuery.h"
#include "app/vantrel-track/TrackBatch.h"
#include "app/vantrel-track/TrackSystem.h"
#include "platform/codepage/CodePage.h"
#include "text/TextOps.h"

namespace vantrel {

namespace {

std::string JsonString(std::string_view utf8) {
  std::string quoted = "\"";
  for (const char c : utf8) {
    switch (c) {
      case '"':
        quoted += "\\\"";
        break;
      case '\\':
        quoted += "\\\\";
        break;
      case '\r':
        quoted += "\\r";
        break;
      case '\n':
        quoted += "\\n";
        break;
      case '\t':
        quoted += "\\t";
        break;
      default:
        // JSON's own rule: only bytes below 0x20 must be escaped; DEL may stand.
        if (static_cast<unsigned char>(c) < 0x20) {
          // The escape is six characters, so with its NUL it fits in the eight bytes.
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
          quoted += escaped;
        } else {
          quoted += c;
        }
    }
  }
  return quoted + "\"";
}

// A flag's value, from "--flag VALUE" or "--flag=VALUE".
bool TakeValue(std::string_view flag, std::string_view argument, int argc, const char* const* argv,
               int& index, std::string& value, std::string& error) {
  // The inline form needs '=' right after the flag, so "--jobs=" gives an empty value and fails
  // below.
  if (argument.size() > flag.size() && argument[flag.size()] == '=') {
    value = argument.substr(flag.size() + 1);
  } else if (index + 1 < argc) {
    // Takes the next argument whatever it looks like, even one starting with '-'. It moves `index`
    // past that argument so the caller's loop skips it.
    value = argv[++index];
  } else {
    value.clear();
  }
  // An empty value, whether inline or as its own argument, is a usage error, and so is a flag at
  // the end of the line.
  if (value.empty()) {
    error = "vantrel-track: " + std::string(flag) + " needs a value";
    return false;
  }
  return true;
}

bool IsFlag(std::string_view argument, std::string_view flag) {
  // Matches the flag alone or followed by '='. A longer name with the same start, such as
  // "--jobsx", does not match and falls to the unknown-option branch.
  return argument == flag || (argument.starts_with(flag) && argument[flag.size()] == '=');
}

bool ParseJobs(const std::string& value, int& jobs) {
  // At most two digits are allowed, so stoi cannot overflow, and signs and spaces fail here. "07"
  // gives 7, while "0" and "65" fail the range check.
  if (value.empty() || value.size() > 2 ||
      value.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  jobs = std::stoi(value);
  return jobs >= 1 && jobs <= kMaxTrackJobs;
}

std::string ReadFile(const std::string& path, bool& ok) {
  std::ifstream file(path, std::ios::binary);
  // `ok` says only whether the file opened; binary mode keeps the PEM bytes as they are.
  ok = static_cast<bool>(file);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

const char* TrackUsage() {
  return "usage: vantrel-track [--detection-host HOST[:PORT]] [--trace-host HOST[:PORT]]\n"
         "                     [--ca-file PEM] [--demo] [--json] [--jobs N] NUMBER... | -\n"
         "       vantrel-track --help | --version";
}

std::string TrackHelp() {
  return std::string(TrackUsage()) +
         "\n\n"
         "Looks up the delivery trace of each courier tracking NUMBER and prints the\n"
         "status line, then the events newest first (UTF-8). \"-\" reads the numbers from\n"
         "standard input, one a line. For more than one number, or with \"-\", each block\n"
         "is headed by \"==> NUMBER <==\", in the order the numbers were given.\n"
         "\n"
         "  --detection-host HOST[:PORT]  the auto-detection service (plain HTTP)\n"
         "  --trace-host HOST[:PORT]      the tracking-trace service (HTTPS)\n"
         "  --ca-file PEM                 also trust the certificates in PEM\n"
         "  --demo                        ask the demo service that runs inside the program\n"
         "  --json                        print {\"number\", \"status\", \"log\", \"scratch\"},\n"
         "                                one object a line\n"
         "  --jobs N                      run up to N queries at once (1 to 64, default 4)\n"
         "  --help                        print this text\n"
         "  --version                     print the version\n"
         "\n"
         "On a terminal, a list shows its progress (done/total, not found) on standard\n"
         "error.\n"
         "\n"
         "Exit status:\n"
         "  0  every status line is neither empty nor the unrecognised-number text\n"
         "  1  one at least is empty or that text\n"
         "  2  bad usage, an empty NUMBER or a bad --jobs included\n"
         "\n"
         "The manual page vantrel-track(1) lists the demo numbers.\n";
}

std::string TrackVersion() {
  return "vantrel-track " VANTREL_VERSION "\n";
}

bool ParseTrackArguments(int argc, const char* const* argv, TrackOptions& options,
                         std::string& error) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // A lone "-" is not an option but the standard-input marker, so it stays among the numbers.
    // After "--", every argument is a number, even one starting with '-'.
    if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
      if (argument == "--") {
        optionsEnded = true;
      } else if (argument == "--help" || argument == "--version") {
        // Answered at once, whatever else the command line holds.
        (argument == "--help" ? options.help : options.version) = true;
        // Arguments before this one were already parsed, so a bad option earlier still fails.
        // Nothing after it is looked at, and no number is required.
        return true;
      } else if (argument == "--demo") {
        options.demo = true;
      } else if (argument == "--json") {
        options.json = true;
      } else if (IsFlag(argument, "--detection-host")) {
        if (!TakeValue("--detection-host", argument, argc, argv, i, options.detectionHost, error)) {
          return false;
        }
      } else if (IsFlag(argument, "--trace-host")) {
        if (!TakeValue("--trace-host", argument, argc, argv, i, options.traceHost, error)) {
          return false;
        }
      } else if (IsFlag(argument, "--ca-file")) {
        if (!TakeValue("--ca-file", argument, argc, argv, i, options.caFile, error)) {
          return false;
        }
      } else if (IsFlag(argument, "--jobs")) {
        std::string value;
        if (!TakeValue("--jobs", argument, argc, argv, i, value, error)) {
          return false;
        }
        if (!ParseJobs(value, options.jobs)) {
          error = "vantrel-track: --jobs needs a whole number from 1 to " +
                  std::to_string(kMaxTrackJobs) + ", not " + value;
          return false;
        }
      } else {
        error = "vantrel-track: unknown option " + std::string(argument);
        return false;
      }
      continue;
    }
    options.numbers.emplace_back(argument);
  }
  // This is decided before "-" is expanded, so "-" makes a list even when standard input holds a
  // single number, and that number's block gets a header.
  options.list =
      options.numbers.size() > 1 ||
      std::find(options.numbers.begin(), options.numbers.end(), "-") != options.numbers.end();
  // Only literal arguments are checked here; blank lines from standard input are dropped later, in
  // ReadTrackNumbers.
  if (options.numbers.empty() ||
      std::find(options.numbers.begin(), options.numbers.end(), "") != options.numbers.end()) {
    error = Utf8FromGbk(EmptyNumberText());
    return false;
  }
  return true;
}

bool ReadTrackNumbers(std::istream& in, TrackOptions& options, std::string& error) {
  std::vector<std::string> numbers;
  for (const std::string& number : options.numbers) {
    // Literal numbers keep their spaces; only lines read from the stream are trimmed.
    if (number != "-") {
      numbers.push_back(number);
      continue;
    }
    // The first "-" reads the stream to its end, so a second "-" adds nothing.
    for (std::string line; std::getline(in, line);) {
      // Example: "  AB12\r" gives first 2 and last 5, so substr(2, 4) is "AB12". A line holding
      // only spaces, tabs and CR is skipped.
      const std::size_t first = line.find_first_not_of(" \t\r");
      if (first != std::string::npos)
        numbers.push_back(line.substr(first, line.find_last_not_of(" \t\r") + 1 - first));
    }
  }
  // This happens when "-" was the only number and the input held no non-blank line.
  if (numbers.empty()) {
    error = Utf8FromGbk(EmptyNumberText());
    return false;
  }
  options.numbers = std::move(numbers);
  return true;
}

std::string FormatTrackJson(const TrackResult& result) {
  // Every field is converted from GBK. The log keeps its CR LF pairs, which come out escaped as
  // \r\n.
  return "{\"number\": " + JsonString(Utf8FromGbk(result.number)) +
         ", \"status\": " + JsonString(Utf8FromGbk(result.status)) +
         ", \"log\": " + JsonString(Utf8FromGbk(result.log)) +
         ", \"scratch\": " + JsonString(Utf8FromGbk(result.scratch)) + "}\n";
}

std::string FormatTrackText(const TrackResult& result) {
  std::string text = Utf8FromGbk(result.status) + "\n";
  // Line breaks are normalised before conversion, so a log "a\r\nb" becomes "a\nb\n". An empty log
  // adds no line, leaving the block as just the status line.
  std::string log = Utf8FromGbk(ReplaceText(result.log, "\r\n", "\n"));
  if (!log.empty() && !log.ends_with('\n')) {
    log += '\n';
  }
  return text + log;
}

int TrackExitCode(const TextValue& status) {
  // An empty status counts as not found, the same as the unrecognised-number text.
  return status.empty() || status == UnrecognisedNumberText() ? 1 : 0;
}

int SetUpTrackServices(const TrackOptions& options, ServiceHosts& hosts, std::ostream& err) {
  // The built-in hosts come first. The demo service replaces both, and the host flags, applied
  // last, override either one, each for its own service.
  hosts = {VANTREL_DETECTION_HOST, VANTREL_TRACE_HOST};
  std::string trusted;
  std::string error;
  // The demo CA and the --ca-file text are joined and trusted in one call, because each call
  // replaces what was trusted before.
  if (options.demo && !StartDemoService(hosts, trusted, error)) {
    err << "vantrel-track: " << error << "\n";
    return 1;
  }
  if (!options.caFile.empty()) {
    bool read = false;
    trusted += ReadFile(options.caFile, read);
    if (!read) {
      // A demo failure exits with 1, while a file or certificate problem exits with 2 and the
      // usage text, as a usage error.
      err << "vantrel-track: cannot read " << options.caFile << "\n" << TrackUsage() << "\n";
      return 2;
    }
  }
  if (!trusted.empty() && !TrustExtraCertificates(trusted, error)) {
    err << "vantrel-track: " << options.caFile << ": " << error << "\n" << TrackUsage() << "\n";
    return 2;
  }
  if (!options.detectionHost.empty()) {
    hosts.detectionHost = options.detectionHost;
  }
  if (!options.traceHost.empty()) {
    hosts.traceHost = options.traceHost;
  }
  return 0;
}

TrackResult ReadTrackResult(WindowControls& window) {
  // The braces fill TrackResult in its field order: number, status, log, scratch.
  return {window.GetText(kNumberBox), window.GetText(kStatusLine), window.GetText(kLogBox),
          window.GetText(kScratchBox)};
}

namespace {

// The numbers' blocks in input order, and the progress line on a terminal,
// which each block first wipes so that the two never mix on one screen.
class ListPrinter {
 public:
  // `errIsTerminal` decides once whether progress is drawn. Off a terminal, Progress does nothing
  // and shown_ stays empty.
  ListPrinter(const TrackOptions& options, std::ostream& out, std::ostream& err, bool errIsTerminal)
      : options_(options), out_(out), err_(err), showProgress_(errIsTerminal) {}

  void Deliver(std::size_t index, const TrackResult& result) {
    // Clears the progress line before writing, so a block never starts on the same row after it.
    WipeProgress();
    if (options_.json) {
      out_ << FormatTrackJson(result);
    } else {
      // A blank line separates text blocks, with none before the first. JSON lines get no header
      // because each one carries its number.
      out_ << (index > 0 ? "\n" : "") << "==> " << options_.numbers[index] << " <==\n"
           << FormatTrackText(result);
    }
    // Flushed for each result, so each block appears as soon as its turn comes.
    out_.flush();
  }

  void Progress(const TrackProgress& progress) {
    if (!showProgress_)
      return;
    WipeProgress();
    // Example: "3/10 done, 1 not found" is 22 characters, and it is stored so WipeProgress can
    // blank exactly that width.
    shown_ = std::to_string(progress.done) + "/" + std::to_string(progress.total) + " done, " +
             std::to_string(progress.failed) + " not found";
    err_ << "\r" << shown_;
    err_.flush();
  }

  void WipeProgress() {
    if (shown_.empty())
      return;
    // Returns to the start of the line, overwrites the old text with spaces, then returns again so
    // the next output begins at the left edge.
    err_ << "\r" << std::string(shown_.size(), ' ') << "\r";
    err_.flush();
    shown_.clear();
  }

 private:
  const TrackOptions& options_;
  std::ostream& out_;
  std::ostream& err_;
  bool showProgress_;
  std::string shown_;
};

}  // namespace

int RunTrackCommand(int argc, const char* const* argv, std::istream& in, std::ostream& out,
                    std::ostream& err, bool errIsTerminal) {
  TrackOptions options;
  std::string error;
  // Standard input is read only after a successful parse, and only when a query will run.
  if (!ParseTrackArguments(argc, argv, options, error) ||
      (!options.help && !options.version && !ReadTrackNumbers(in, options, error))) {
    err << error << "\n" << TrackUsage() << "\n";
    return 2;
  }
  if (options.help || options.version) {
    out << (options.help ? TrackHelp() : TrackVersion());
    out.flush();
    return 0;
  }
  ServiceHosts hosts;
  if (const int code = SetUpTrackServices(options, hosts, err); code != 0) {
    return code;
  }

  // A single literal number runs without the batch and without progress; its exit code comes from
  // its own status line.
  if (!options.list) {
    const TrackResult result = RunTrackQuery(options.numbers.front(), hosts);
    out << (options.json ? FormatTrackJson(result) : FormatTrackText(result));
    out.flush();
    return TrackExitCode(result.status);
  }
  ListPrinter printer(options, out, err, errIsTerminal);
  std::size_t failed = 0;
  RunTrackBatch(
      options.numbers, hosts, options.jobs,
      [&](std::size_t index, const TrackResult& result) { printer.Deliver(index, result); },
      [&](const TrackProgress& progress) {
        // Each report carries the running count, so the value after the last report is the batch
        // total.
        failed = progress.failed;
        printer.Progress(progress);
      });
  // The last progress report may come after the last block, so its line is wiped before returning.
  printer.WipeProgress();
  return failed == 0 ? 0 : 1;
}

}  // namespace vantrel
