#include "app/TrackingQuery.h"

#include <exception>
#include <optional>

#include "app/EventLog.h"
#include "app/StatusTexts.h"
#include "charset/ConvertCharset.h"
#include "http/WinHttpFetch.h"
#include "http/WinInetFetch.h"
#include "platform/codepage/Collation.h"
#include "script/RegexObject.h"
#include "script/ScriptJson.h"
#include "text/SortTextLines.h"
#include "text/TextBetween.h"
#include "text/TextOps.h"

namespace vantrel {

namespace {

const TextValue kCodeLeft = "[{\"comCode\":\"";
const TextValue kCodeRight = "\",\"id\":\"\"";
const TextValue kMessageLeft = "_jqjsp({\"status\":0,\"message\":\"";
const TextValue kCompanyLeft = "\"expTextName\":\"";
const TextValue kValueRight = "\",";
// The service's fixed query: its own mail number and access key, not the user's.
const TextValue kTraceQuery =
    "?mailNo=619283317807&tk=3c90e5d1&tm=1523370764629&callback=_jqjsp&_1523370764630=";
// The record that closes the event list ends in "}], ; made to end like the rest.
const TextValue kListEnd = "\"}],";
const TextValue kRecordEnd = "\"},";
const TextValue kContextPattern = "context\":\"(.*?)\"},";
const TextValue kTimePattern = "time\":\"(.*?)\"";
const TextValue kSeparator = "  ";
const TextValue kLineBreak = "\r\n";

}  // namespace

namespace {

void RunQuery(WindowControls& window, const ServiceHosts& hosts) {
  // The objects enter COM on this thread and leave it in the order below.
  std::optional<ScriptJson> json(std::in_place);
  std::optional<RegexObject> contextMatcher(std::in_place);
  std::optional<RegexObject> timeMatcher(std::in_place);
  TextArray lines;

  window.SetText(kLogBox, TextValue());

  const TextValue detectionUrl =
      "http://" + hosts.detectionHost + "/autonumber/autoComNum?text=" + window.GetText(kNumberBox);
  const TextValue detectionAnswer = WinHttpFetch(detectionUrl);
  const TextValue code = TextBetween(detectionAnswer, kCodeLeft, kCodeRight);

  // An empty code is sent as it is: the path then begins with "//".
  const TextValue traceUrl =
      "https://" + hosts.traceHost + "/" + code + "/" + window.GetText(kNumberBox) + kTraceQuery;
  WinInetFetchParams traceParams;
  traceParams.method = 0;
  const ByteSet traceBody = WinInetFetch(traceUrl, traceParams);
  TextValue fromCharset = "UTF-8";
  TextValue toCharset = "GBK";
  const TextValue traceText = BytesToText(ConvertCharset(traceBody, fromCharset, toCharset));

  const TextValue message = TextBetween(traceText, kMessageLeft, kValueRight);
  window.AppendText(kLogBox, message);
  // The answer is loaded as a document too, and only for that: what the
  // window shows is read from the text, so whether it loaded is not asked.
  static_cast<void>(json->Parse(traceText));
  const TextValue company = TextBetween(traceText, kCompanyLeft, kValueRight);
  window.SetText(kStatusLine, company);

  window.AppendText(kScratchBox, traceText);
  window.SetText(kScratchBox, ReplaceText(window.GetText(kScratchBox), kListEnd, kRecordEnd));

  if (!message.empty()) {
    window.SetText(kStatusLine, UnrecognisedNumberText());
  }

  contextMatcher->Create(kContextPattern, window.GetText(kScratchBox));
  timeMatcher->Create(kTimePattern, window.GetText(kScratchBox));

  const int eventCount = contextMatcher->MatchCount();
  EventLog log(window, kLogBox);
  for (int event = 1; event <= eventCount; ++event) {
    const TextValue time = timeMatcher->GetSubMatch(event, 1);
    const TextValue description = contextMatcher->GetSubMatch(event, 1);
    log.AddLine(time + kSeparator + description + kLineBreak);
    // Brings the top of the log back into view.
    window.SetSelectionStart(kLogBox, 1);
  }

  lines = SplitText(window.GetText(kLogBox), kLineBreak);
  SortTextLines(lines, CollationKey, true);
  window.SetText(kLogBox, JoinLines(lines, kLineBreak));

  if (window.GetText(kStatusLine).empty()) {
    window.AppendText(kLogBox, NoTraceText());
  }

  json.reset();
  contextMatcher.reset();
  timeMatcher.reset();
}

}  // namespace

void RunTrackingQuery(WindowControls& window, const ServiceHosts& hosts) {
  try {
    RunQuery(window, hosts);
  } catch (const std::exception&) {
    // A failed allocation on an answer too large: the query still ends, as
    // one that found no trace, and its large texts are gone by now.
    window.SetText(kStatusLine, TextValue());
    window.AppendText(kLogBox, NoTraceText());
  }
}

}  // namespace vantrel
