/*
 * Encodes and decodes the frames exchanged with a script host: script requests and their replies,
 * and regular-expression searches and their results. Each frame starts with one tag byte. Numbers
 * are copied in the machine's own byte order, and text as raw UTF-16 units, with the last text
 * running to the frame's end rather than carrying a count. Decoders reject short, trailing or
 * odd-length bytes by returning false, and may leave their output partly written.
 * ServeScriptRequests is the host's side: it announces readiness with an empty frame, then answers
 * each request in turn.
 */
#include "platform/components/ScriptHostProtocol.h"

#include <cstdint>
#include <cstring>

namespace vantrel {

namespace {

enum class Tag : char {
  Failed = 'F',
  Empty = 'E',
  Null = 'N',
  Bool = 'B',
  Double = 'D',
  Text = 'T'
};

template <typename T>
void Append(std::string& out, const T& value) {
  // Raw bytes of the value, so both ends must share byte order and type sizes.
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T>
bool Take(std::string_view& in, T& value) {
  // Fails without consuming anything when too few bytes remain.
  if (in.size() < sizeof value)
    return false;
  std::memcpy(&value, in.data(), sizeof value);
  in.remove_prefix(sizeof value);
  return true;
}

void AppendText(std::string& out, std::u16string_view text) {
  out.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
}

bool TakeText(std::string_view in, std::u16string& text) {
  // An odd byte count cannot be whole UTF-16 units.
  if (in.size() % sizeof(char16_t) != 0)
    return false;
  text.resize(in.size() / sizeof(char16_t));
  std::memcpy(text.data(), in.data(), in.size());
  return true;
}

}  // namespace

std::string EncodeScriptRequest(const ScriptRequest& request) {
  std::string out;
  out.reserve(8 + request.code.size() * sizeof(char16_t));
  // 'E' asks for a value back, 'A' does not. The code then runs to the frame's end, so a request
  // is 5 bytes plus two per unit.
  out.push_back(request.wantValue ? 'E' : 'A');
  Append(out, static_cast<std::int32_t>(request.budgetMs));
  AppendText(out, request.code);
  return out;
}

bool DecodeScriptRequest(std::string_view bytes, ScriptRequest& request) {
  char kind = 0;
  std::int32_t budget = 0;
  if (!Take(bytes, kind) || (kind != 'E' && kind != 'A') || !Take(bytes, budget))
    return false;
  request.wantValue = kind == 'E';
  request.budgetMs = budget;
  return TakeText(bytes, request.code);
}

std::string EncodeScriptReply(bool ok, const Variant& value) {
  std::string out;
  if (!ok) {
    out.push_back(static_cast<char>(Tag::Failed));
    return out;
  }
  // Int and Double both travel under the Double tag; any type not listed goes as Empty.
  switch (value.GetType()) {
    case Variant::Type::Null:
      out.push_back(static_cast<char>(Tag::Null));
      break;
    case Variant::Type::Bool:
      out.push_back(static_cast<char>(Tag::Bool));
      out.push_back(value.ToBool() ? 1 : 0);
      break;
    case Variant::Type::Int:
    case Variant::Type::Double:
      out.push_back(static_cast<char>(Tag::Double));
      Append(out, value.ToNumber());
      break;
    case Variant::Type::String:
      out.push_back(static_cast<char>(Tag::Text));
      AppendText(out, *value.SharedWide());
      break;
    default:
      out.push_back(static_cast<char>(Tag::Empty));
      break;
  }
  return out;
}

bool DecodeScriptReply(std::string_view bytes, bool& ok, Variant& value) {
  char tag = 0;
  if (!Take(bytes, tag))
    return false;
  ok = tag != static_cast<char>(Tag::Failed);
  value = Variant();
  // Each fixed-size tag must be followed by exactly its payload, with nothing after it. Text takes
  // the rest of the frame, and an unknown tag falls through to false.
  switch (static_cast<Tag>(tag)) {
    case Tag::Failed:
    case Tag::Empty:
      return bytes.empty();
    case Tag::Null:
      value = Variant::MakeNull();
      return bytes.empty();
    case Tag::Bool: {
      char flag = 0;
      if (!Take(bytes, flag) || !bytes.empty())
        return false;
      value = Variant(flag != 0);
      return true;
    }
    case Tag::Double: {
      double number = 0;
      if (!Take(bytes, number) || !bytes.empty())
        return false;
      value = Variant(number);
      return true;
    }
    case Tag::Text: {
      std::u16string text;
      if (!TakeText(bytes, text))
        return false;
      value = Variant(std::move(text));
      return true;
    }
  }
  return false;
}

bool IsRegExpSearch(std::string_view bytes) {
  return !bytes.empty() && bytes[0] == 'S';
}

std::string EncodeRegExpSearch(const RegExpSearch& search) {
  std::string out;
  const std::size_t subject = search.subject ? search.subject->size() : 0;
  // Layout: 'S', kind, flag bits (1 ignore case, 2 multiline, 4 global), then pattern and
  // replacement, each after a 32-bit unit count. Last comes the uncounted subject; a missing
  // subject encodes as empty.
  out.reserve(16 + 2 * (search.pattern.size() + search.replacement.size() + subject));
  out.push_back('S');
  out.push_back(static_cast<char>(search.kind));
  out.push_back(static_cast<char>((search.ignoreCase ? 1 : 0) | (search.multiline ? 2 : 0) |
                                  (search.global ? 4 : 0)));
  Append(out, static_cast<std::uint32_t>(search.pattern.size()));
  AppendText(out, search.pattern);
  Append(out, static_cast<std::uint32_t>(search.replacement.size()));
  AppendText(out, search.replacement);
  if (search.subject)
    AppendText(out, *search.subject);
  return out;
}

namespace {

bool TakeCounted(std::string_view& in, std::u16string& text) {
  std::uint32_t units = 0;
  // Dividing the remaining size, rather than multiplying the units, keeps this check from
  // overflowing.
  if (!Take(in, units) || in.size() / sizeof(char16_t) < units)
    return false;
  const std::size_t bytes = std::size_t{units} * sizeof(char16_t);
  bool ok = TakeText(in.substr(0, bytes), text);
  in.remove_prefix(bytes);
  return ok;
}

}  // namespace

bool DecodeRegExpSearch(std::string_view bytes, RegExpSearch& search) {
  char tag = 0;
  char kind = 0;
  char flags = 0;
  if (!Take(bytes, tag) || tag != 'S' || !Take(bytes, kind) || !Take(bytes, flags))
    return false;
  if (kind != 'X' && kind != 'T' && kind != 'R')
    return false;
  search.kind = static_cast<RegExpSearch::Kind>(kind);
  search.ignoreCase = flags & 1;
  search.multiline = flags & 2;
  search.global = flags & 4;
  // The subject is stored only once fully decoded, so a failed decode leaves search.subject as it
  // was.
  auto subject = std::make_shared<std::u16string>();
  if (!TakeCounted(bytes, search.pattern) || !TakeCounted(bytes, search.replacement) ||
      !TakeText(bytes, *subject))
    return false;
  search.subject = std::move(subject);
  return true;
}

std::string EncodeRegExpFound(bool ok, RegExpSearch::Kind kind, const RegExpFound& found) {
  std::string out;
  if (!ok) {
    out.push_back(static_cast<char>(Tag::Failed));
    return out;
  }
  if (kind == RegExpSearch::Kind::Replace) {
    out.push_back(static_cast<char>(Tag::Text));
    AppendText(out, found.replaced);
    return out;
  }
  out.push_back('M');
  Append(out, static_cast<std::uint32_t>(found.pairs));
  // The number of matches: each has `pairs` start/end pairs, so pairs 3 with 12 offsets gives 2.
  Append(out, static_cast<std::uint32_t>(found.offsets.size() / (2 * found.pairs)));
  out.append(reinterpret_cast<const char*>(found.offsets.data()),
             found.offsets.size() * sizeof(std::uint32_t));
  AppendText(out, found.groupTexts);
  return out;
}

bool DecodeRegExpFound(std::string_view bytes, RegExpSearch::Kind kind, std::size_t subjectUnits,
                       bool& ok, RegExpFound& found) {
  found = RegExpFound();
  char tag = 0;
  if (!Take(bytes, tag))
    return false;
  ok = tag != static_cast<char>(Tag::Failed);
  if (!ok)
    return bytes.empty();
  if (kind == RegExpSearch::Kind::Replace)
    return tag == static_cast<char>(Tag::Text) && TakeText(bytes, found.replaced);
  std::uint32_t pairs = 0;
  // Zero pairs would make the `% pairs` below divide by zero.
  if (tag != 'M' || !Take(bytes, pairs) || pairs == 0 || pairs > (1u << 16))
    return false;
  found.pairs = pairs;
  // The offsets come first; what follows them is the groups' text.
  std::uint32_t count = 0;
  if (!Take(bytes, count))
    return false;
  const std::size_t numbers = std::size_t{count} * pairs * 2;
  // Compared by division, so a huge count fails here instead of wrapping.
  if (bytes.size() / sizeof(std::uint32_t) < numbers)
    return false;
  found.offsets.resize(numbers);
  std::memcpy(found.offsets.data(), bytes.data(), numbers * sizeof(std::uint32_t));
  bytes.remove_prefix(numbers * sizeof(std::uint32_t));
  if (!TakeText(bytes, found.groupTexts))
    return false;
  for (std::size_t i = 0; i < numbers; i += 2) {
    const std::uint32_t start = found.offsets[i];
    const std::uint32_t end = found.offsets[i + 1];
    // The first pair of each match indexes the subject, later pairs the group text. Example: pairs
    // 2, count 1 gives offsets s0 e0 s1 e1. Then s0..e0 must lie within subjectUnits, and s1..e1
    // within groupTexts unless both are kNoGroup.
    const std::size_t within = (i / 2) % pairs == 0 ? subjectUnits : found.groupTexts.size();
    const bool none = start == kNoGroup && end == kNoGroup && (i / 2) % pairs != 0;
    if (!none && (start > end || end > within))
      return false;
  }
  return true;
}

int ServeScriptRequests(ScriptChannel channel, std::uint32_t maxRequestBytes,
                        const ScriptRunner& run, const RegExpSearcher& search) {
  std::string frame;
  // An empty frame first tells the starter the engine is ready; a spare is handed out only after
  // reading it.
  if (!WriteScriptFrame(channel, frame, ScriptDeadline::max()))
    return 1;
  // A failed read ends serving with 0; a malformed frame or failed write ends it with 1.
  while (ReadScriptFrame(channel, frame, ScriptDeadline::max(), maxRequestBytes)) {
    if (IsRegExpSearch(frame)) {
      RegExpSearch asked;
      if (!DecodeRegExpSearch(frame, asked))
        return 1;
      // Frees the request bytes before the search runs, so they do not add to the memory it uses.
      frame = {};
      RegExpFound found;
      // Without a searcher, every search is answered as failed.
      const bool ok = search != nullptr && search(asked, found);
      if (!WriteScriptFrame(channel, EncodeRegExpFound(ok, asked.kind, found),
                            ScriptDeadline::max()))
        return 1;
      continue;
    }
    ScriptRequest request;
    if (!DecodeScriptRequest(frame, request))
      return 1;
    // As above, the request is dropped before the script runs and grows the host's memory.
    frame = {};
    Variant result;
    bool ok = run(request, result);
    if (!WriteScriptFrame(channel, EncodeScriptReply(ok, result), ScriptDeadline::max()))
      return 1;
  }
  return 0;
}

}  // namespace vantrel
