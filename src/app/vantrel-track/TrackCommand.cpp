#include "app/vantrel-track/TrackCommand.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string_view>

#include "app/MemoryWindow.h"
#include "app/StatusTexts.h"
#include "app/TrackingQuery.h"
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
  if (argument.size() > flag.size() && argument[flag.size()] == '=') {
    value = argument.substr(flag.size() + 1);
  } else if (index + 1 < argc) {
    value = argv[++index];
  } else {
    value.clear();
  }
  if (value.empty()) {
    error = "vantrel-track: " + std::string(flag) + " needs a value";
    return false;
  }
  return true;
}

bool IsFlag(std::string_view argument, std::string_view flag) {
  return argument == flag || (argument.starts_with(flag) && argument[flag.size()] == '=');
}

std::string ReadFile(const std::string& path, bool& ok) {
  std::ifstream file(path, std::ios::binary);
  ok = static_cast<bool>(file);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

const char* TrackUsage() {
  return "usage: vantrel-track [--detection-host HOST[:PORT]] [--trace-host HOST[:PORT]]\n"
         "                     [--ca-file PEM] [--demo] [--json] NUMBER\n"
         "       vantrel-track --help | --version";
}

std::string TrackHelp() {
  return std::string(TrackUsage()) +
         "\n\n"
         "Looks up the delivery trace of a courier tracking NUMBER and prints the status\n"
         "line, then the events newest first (UTF-8).\n"
         "\n"
         "  --detection-host HOST[:PORT]  the auto-detection service (plain HTTP)\n"
         "  --trace-host HOST[:PORT]      the tracking-trace service (HTTPS)\n"
         "  --ca-file PEM                 also trust the certificates in PEM\n"
         "  --demo                        ask the demo service that runs inside the program\n"
         "  --json                        print {\"number\", \"status\", \"log\", \"scratch\"}\n"
         "  --help                        print this text\n"
         "  --version                     print the version\n"
         "\n"
         "Exit status:\n"
         "  0  the status line is neither empty nor the unrecognised-number text\n"
         "  1  it is empty or that text\n"
         "  2  bad usage, an empty NUMBER included\n"
         "\n"
         "The manual page vantrel-track(1) lists the demo numbers.\n";
}

std::string TrackVersion() {
  return "vantrel-track " VANTREL_VERSION "\n";
}

bool ParseTrackArguments(int argc, const char* const* argv, TrackOptions& options,
                         std::string& error) {
  bool haveNumber = false;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
      if (argument == "--") {
        optionsEnded = true;
      } else if (argument == "--help" || argument == "--version") {
        // Answered at once, whatever else the command line holds.
        (argument == "--help" ? options.help : options.version) = true;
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
      } else {
        error = "vantrel-track: unknown option " + std::string(argument);
        return false;
      }
      continue;
    }
    if (haveNumber) {
      error = "vantrel-track: one NUMBER only";
      return false;
    }
    options.number = argument;
    haveNumber = true;
  }
  if (options.number.empty()) {
    error = Utf8FromGbk(EmptyNumberText());
    return false;
  }
  return true;
}

std::string FormatTrackJson(const TrackResult& result) {
  return "{\"number\": " + JsonString(Utf8FromGbk(result.number)) +
         ", \"status\": " + JsonString(Utf8FromGbk(result.status)) +
         ", \"log\": " + JsonString(Utf8FromGbk(result.log)) +
         ", \"scratch\": " + JsonString(Utf8FromGbk(result.scratch)) + "}\n";
}

std::string FormatTrackText(const TrackResult& result) {
  std::string text = Utf8FromGbk(result.status) + "\n";
  std::string log = Utf8FromGbk(ReplaceText(result.log, "\r\n", "\n"));
  if (!log.empty() && !log.ends_with('\n')) {
    log += '\n';
  }
  return text + log;
}

int TrackExitCode(const TextValue& status) {
  return status.empty() || status == UnrecognisedNumberText() ? 1 : 0;
}

int SetUpTrackServices(const TrackOptions& options, ServiceHosts& hosts, std::ostream& err) {
  hosts = {VANTREL_DETECTION_HOST, VANTREL_TRACE_HOST};
  std::string trusted;
  std::string error;
  if (options.demo && !StartDemoService(hosts, trusted, error)) {
    err << "vantrel-track: " << error << "\n";
    return 1;
  }
  if (!options.caFile.empty()) {
    bool read = false;
    trusted += ReadFile(options.caFile, read);
    if (!read) {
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
  return {window.GetText(ControlId::编辑框3), window.GetText(ControlId::透明标签14),
          window.GetText(ControlId::编辑框_日志1), window.GetText(ControlId::编辑框4)};
}

int RunTrackCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  TrackOptions options;
  std::string error;
  if (!ParseTrackArguments(argc, argv, options, error)) {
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

  MemoryWindow window;
  window.SetText(ControlId::编辑框3, GbkFromUtf8(options.number));
  RunTrackingQuery(window, hosts);
  const TrackResult result = ReadTrackResult(window);
  out << (options.json ? FormatTrackJson(result) : FormatTrackText(result));
  out.flush();
  return TrackExitCode(result.status);
}

}  // namespace vantrel
